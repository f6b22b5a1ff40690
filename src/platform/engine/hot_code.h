#pragma once
// Code that runs once a frame, after drawing has pushed it out of the caches, on a path that must be quick
// all the same (a vision result reaching the foot trackers): each such function's definition carries
// JUGGLE_HOT_CODE, which keeps them all together in one section of the program, and HotCode::Prefetch() asks
// for the whole section at once, so its lines come in side by side instead of one miss at a time as the code
// runs into them. Only where the code is placed changes, never what it computes.
//
// On targets without named sections (the browser build) the mark is empty and the prefetch does nothing.
#include <cstddef>

#if defined(__ELF__) && !defined(__EMSCRIPTEN__)
#define JUGGLE_HOT_CODE [[gnu::section("juggle_hot_code")]]
#define JUGGLE_HAS_HOT_CODE 1
#else
#define JUGGLE_HOT_CODE
#define JUGGLE_HAS_HOT_CODE 0
#endif

namespace juggle::HotCode {

// Where the section starts, and its size in bytes (null and 0 where the code is not kept together).
const char* Begin();
std::size_t Bytes();
// Asks for the section to be brought into the second-level cache; returns at once.
void Prefetch();

}  // namespace juggle::HotCode
