// Heap allocations counted process-wide, for benchmarks that report
// allocations per frame. Linking this replaces the global operator new.
#pragma once

#include <cstddef>

namespace bench {

/// Number of operator new calls since the program started.
size_t AllocationCount();

}  // namespace bench
