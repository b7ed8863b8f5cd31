// Process-wide memory settings that every program of the toolkit starts with.
#pragma once

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace common {

/// A run allocates and frees the same large buffers stage after stage (and a suite does so run
/// after run on every worker thread). Kept in the process rather than handed back to the system
/// and mapped afresh, each page is faulted in once. Call once, at the start of main.
inline void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

/// keep_freed_memory, and the heap's next `bytes` on huge pages where the system gives them on
/// request (transparent huge pages in "madvise" mode): a program that touches tens of MB of
/// fresh memory once pays a page fault every 4 KiB otherwise, a sixth of a vem-yx-motion
/// process. The heap is grown by that much at once (M_TOP_PAD, which a trim keeps too) and the
/// range asked for huge pages; where the system has none, nothing changes. Call once, at the
/// start of main.
inline void keep_freed_memory_on_huge_pages(std::size_t bytes = std::size_t{64} << 20) {
  keep_freed_memory();
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  // A block larger than any free one at the start makes the heap grow now, by `bytes` more.
  void* probe = std::malloc(std::size_t{1} << 20);
  if (probe == nullptr) return;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto from = (reinterpret_cast<std::uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(probe);
}

}  // namespace common
