#pragma once
// The code a vision result runs through, from the bridge's SetJsonData to both foot trackers corrected and
// the marks placed again, is kept together in one section of the program (JUGGLE_RESULT_PATH on each
// function's definition). A result arrives once a frame, after drawing and the picture's read-back have
// pushed all of it out of the caches; PrefetchResultPath() asks for the whole section at once, so its lines
// come in side by side instead of one miss at a time as the code runs into them.
//
// On targets without named sections (the browser build) the mark is empty and the prefetch does nothing.

#if defined(__ELF__) && !defined(__EMSCRIPTEN__)
#define JUGGLE_RESULT_PATH [[gnu::section("juggle_result_path")]]
#define JUGGLE_HAS_RESULT_PATH 1
#else
#define JUGGLE_RESULT_PATH
#define JUGGLE_HAS_RESULT_PATH 0
#endif

#include <cstddef>

namespace juggle {

// Asks for the result path's code to be brought into the caches; returns at once.
void PrefetchResultPath();
// Where the result path's code starts, and its size in bytes (null and 0 where it is not kept together).
const char* ResultPathBegin();
std::size_t ResultPathBytes();

}  // namespace juggle
