#pragma once
// Camera pictures from anywhere, one at a time, as 8-bit RGBA:
//
//   "0", "1", ...   a camera (Video4Linux device number);
//   a folder        its pictures (PNG, JPEG, BMP, PPM/PGM/PNM, TGA) in the order of the numbers in their
//                   names ("frame2.png" before "frame10.png"), read by the engine's image loader;
//   any other path  a video file.
//
// Cameras and video files go through the video input module (libjuggle_videoio.so, found next to the program,
// in its lib/juggle folder or at $JUGGLE_VIDEOIO_MODULE), loaded on first use: a program that never opens
// one never loads OpenCV's video input. Without the module a folder still plays, and opening a camera or a
// file fails with a message that says what is missing.
//
// Only regular files are read from a folder (no links, devices or pipes), each at most 64 MiB. A picture's
// size is read from its header before it is decoded, and a picture over kMaxPictureSide pixels a side or
// kMaxPicturePixels in all is refused with one line (a folder that loops skips it without a word after that),
// so the decoder never allocates more than the cap. Not thread-safe: one thread per reader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace juggle {

struct CameraPicture {
  std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
  int width = 0, height = 0;
  std::string name;  // the file's name in a folder; empty otherwise
};

// The largest picture a folder may hold: 8192 pixels a side and 16.7 million pixels in all (4096 x 4096, a
// 64 MiB RGBA buffer). A camera mode is far below it.
constexpr std::int64_t kMaxPictureSide = 8192;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 4096;

// What a picture file's header states, read without decoding.
struct PictureHeader {
  std::string format;                    // "PNG", "JPEG", "BMP", "PNM", "TGA"
  std::int64_t width = -1, height = -1;  // -1: the header is cut short before the size
};

// Recognises PNG, JPEG, BMP and PNM by their signatures, and TGA (which has none) when `tga` is set (the
// file is named .tga), and reads the size they state. False for bytes of none of these formats.
bool ReadPictureHeader(const std::uint8_t* data, std::size_t size, bool tga, PictureHeader& out);
// ReadPictureHeader, then the caps: false with `error` naming the file (`name`), its format and size and the
// cap when the picture is unknown, states no size or is over the cap.
bool CheckPictureHeader(const std::uint8_t* data, std::size_t size, bool tga, const std::string& name,
                        PictureHeader& header, std::string& error);

struct CameraWish {
  int width = 0, height = 0;  // a camera's mode (0: its own)
  double fps = 0;             // a camera's rate (0: its own)
};

class PictureReader {
 public:
  enum class Kind : std::uint8_t { Device, VideoFile, Folder };
  enum class Result : std::uint8_t { Picture, End, Failed };

  // Opens a source; nullptr with `error` set (what failed, why, what to try) when it cannot.
  static std::unique_ptr<PictureReader> Open(const std::string& source, const CameraWish& wish,
                                             std::string& error);
  // Whether the video input module can be loaded (it is loaded by this call if it can); `error` says why
  // not.
  static bool VideoModuleAvailable(std::string* error = nullptr);

  virtual ~PictureReader() = default;
  // The next picture into `out` (its buffer is reused). End: a folder or a file has no more; Failed: `error`
  // says why (the next call may still succeed).
  virtual Result Next(CameraPicture& out, std::string& error) = 0;
  // Back to the first picture (folders and video files); false when that is not possible.
  virtual bool Rewind() = 0;

  Kind kind() const { return m_Kind; }
  // "camera 0", "video file 'clip.mp4'", "picture folder 'shots'" for messages.
  const std::string& name() const { return m_Name; }
  // Pictures a second the source reports (0: it reports none, as a folder).
  double fps() const { return m_Fps; }
  int width() const { return m_Width; }
  int height() const { return m_Height; }
  // Pictures in a folder (0 for the others).
  std::size_t count() const { return m_Count; }

 protected:
  Kind m_Kind = Kind::Folder;
  std::string m_Name;
  double m_Fps = 0;
  int m_Width = 0, m_Height = 0;
  std::size_t m_Count = 0;
};

// The picture path of the game: the camera picture, mirrored when asked, aspect-filled into a screen of
// screenW x screenH (centred, its overflow cut) and scaled to the detection size (box filter). Writes
// detW * detH * 3 bytes of RGB.
void ToDetectionPicture(const CameraPicture& picture, bool mirror, int screenW, int screenH, int detW,
                        int detH, std::vector<std::uint8_t>& rgb);

// Makes a PNG in memory from 8-bit RGB (channels 3) or RGBA (4), rows packed; false with `error` set.
bool EncodePng(const std::uint8_t* pixels, int width, int height, int channels, std::string& png,
               std::string& error);
// Writes 8-bit RGBA as a PNG file through WriteFileReplacing (no link followed, no special file written,
// every write, sync and close checked); false with `error` set when it cannot.
bool WritePng(const std::string& path, const std::uint8_t* rgba, int width, int height, std::string& error);

}  // namespace juggle
