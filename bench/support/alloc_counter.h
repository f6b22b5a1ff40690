#pragma once
#include <cstdint>

namespace juggle::bench {

// Number of calls to the global operator new since the program started.
std::uint64_t AllocationCount();
// Bytes requested through the global operator new since the program started.
std::uint64_t AllocatedBytes();
// Writes the call stacks of the next count allocations to stderr.
void TraceAllocations(int count);

}  // namespace juggle::bench
