#pragma once
// The calls of the video input module (libjuggle_videoio.so), a small shared library of our own that holds
// OpenCV's video input. The game opens it with dlopen only when a webcam or a video file is asked for, so
// that the program itself does not load the video input's many libraries at start-up. Plain C calls, so
// that the game and the module need not agree on more than these lines.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct JuggleVideo JuggleVideo;

// Opens camera `device` (when path is null or empty) or the video file `path`. width, height and fps ask the
// camera for a mode (0: its own). Null on failure, with a reason in error.
typedef JuggleVideo* (*JuggleVideoOpenFn)(const char* path, int device, int width, int height, double fps,
                                          char* error, int errorSize);
// The size of the pictures and the rate the source reports (0 when it reports none).
typedef void (*JuggleVideoInfoFn)(JuggleVideo* video, int* width, int* height, double* fps);
// Reads the next picture as 8-bit RGBA of the source's size into rgba (capacity bytes): 1 read, 0 the end of
// a video file, -1 a failed read (error says why).
typedef int (*JuggleVideoReadFn)(JuggleVideo* video, unsigned char* rgba, long capacity, char* error,
                                 int errorSize);
// Back to the first picture of a video file; 0 when that is not possible.
typedef int (*JuggleVideoRewindFn)(JuggleVideo* video);
typedef void (*JuggleVideoCloseFn)(JuggleVideo* video);

#define JUGGLE_VIDEO_MODULE_VERSION 1
typedef int (*JuggleVideoVersionFn)(void);

#ifdef __cplusplus
}
#endif
