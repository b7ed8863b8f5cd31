// Process-wide memory settings that every program of the toolkit starts with.
#pragma once

#include <malloc.h>

namespace common {

/// A run allocates and frees the same large buffers stage after stage (and a suite does so run
/// after run on every worker thread). Kept in the process rather than handed back to the system
/// and mapped afresh, each page is faulted in once. Call once, at the start of main.
inline void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace common
