#pragma once
#include <cstdint>

namespace juggle::bench {

// Number of heap calls since the program started: every call of the malloc family (malloc, calloc, realloc,
// memalign, aligned_alloc, posix_memalign, valloc, pvalloc), from any library and any thread, operator new
// included. Under AddressSanitizer only operator new is counted (see CountsEveryLibrary).
std::uint64_t AllocationCount();
// Bytes requested by those calls since the program started.
std::uint64_t AllocatedBytes();
// Writes the call stacks of the next count allocations to stderr.
void TraceAllocations(int count);
// False when the sanitizers own malloc and only operator new can be counted.
bool CountsEveryLibrary();

}  // namespace juggle::bench
