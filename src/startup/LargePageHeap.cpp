#include "startup/LargePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;
// What the heap keeps in reserve above its last allocation: the first window fits in it.
constexpr std::size_t Reserve = std::size_t(16) << 20;
// Allocations below this come from the heap; it is the largest threshold glibc itself moves to
// once the first large block is freed.
constexpr std::size_t OwnMappingThreshold = std::size_t(32) << 20;

std::uintptr_t RoundUpToLargePage(std::uintptr_t address) { return (address + LargePage - 1) & ~(LargePage - 1); }

// Whether the kernel gives large pages to memory that asks for them ("always" or "madvise" chosen).
bool KernelOffersLargePages()
{
  std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
  if (!file)
    return false;
  char setting[64] = {};
  const bool read = std::fgets(setting, sizeof setting, file) != nullptr;
  std::fclose(file);
  return read && !std::strstr(setting, "[never]");
}

} // namespace

void PrepareLargePageHeap()
{
  if (!KernelOffersLargePages())
    return;
  if (!mallopt(M_MMAP_THRESHOLD, int(OwnMappingThreshold)) || !mallopt(M_TOP_PAD, int(Reserve)))
    return;
  // Grows the heap by the reserve. The block is larger than the reserve, so the one page the
  // allocator writes at its end lies in the part given back when the block is freed: no page of
  // the reserve is touched before the kernel is told it may use large pages there.
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* volatile growth = std::malloc(Reserve * 3 / 2);
  std::free(growth);
  const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // A heap that could not grow in place went elsewhere; its bounds are then not known here.
  if (top <= before)
    return;
  const std::uintptr_t start = (top - mallinfo2().arena) & ~std::uintptr_t(sysconf(_SC_PAGESIZE) - 1);
  if (madvise(reinterpret_cast<void*>(start), top - start, MADV_HUGEPAGE) != 0)
    return;
  // Only whole aligned 2 MiB stretches get large pages: the unaligned stretch below the first
  // one is taken by a block that stays unused, so that later allocations start at a boundary.
  const std::uintptr_t firstFree = top - mallinfo2().keepcost;
  if (const std::uintptr_t gap = RoundUpToLargePage(firstFree) - firstFree; gap > LargePage / 64)
    [[maybe_unused]] void* volatile unalignedStretch = std::malloc(gap - 4 * sizeof(std::size_t));
}
