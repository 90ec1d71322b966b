#include "KpStartupHeap.h"

#include <atomic>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace KpStartupHeap {

Region prepare()
{
    static std::atomic_bool done(false);
    if (done.exchange(true))
        return {};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer's allocator has its own heap; the C library's settings do not reach it.
    return {};
#else
    mallopt(M_MMAP_THRESHOLD, int(ownMappingFrom));
    mallopt(M_TOP_PAD, int(growthStep));
    mallopt(M_TRIM_THRESHOLD, int(4 * growthStep));

    // Make the heap grow now, by one step beyond its free top, so that the memory the start
    // uses lies in one range that can be advised as a whole.
    const std::uintptr_t before = std::uintptr_t(sbrk(0));
    const std::size_t top = mallinfo2().keepcost;
    if (top + std::size_t(getpagesize()) < ownMappingFrom) {
        void* volatile block = malloc(top + std::size_t(getpagesize()));
        free(block);
    }
    const std::uintptr_t after = std::uintptr_t(sbrk(0));

    Region region;
    region.begin = (before + hugePageSize - 1) & ~std::uintptr_t(hugePageSize - 1);
    region.end = after & ~std::uintptr_t(hugePageSize - 1);
    if (region.isEmpty())
        return {};
#ifdef MADV_HUGEPAGE
    if (madvise(reinterpret_cast<void*>(region.begin), region.end - region.begin,
                MADV_HUGEPAGE) == 0)
        return region;
#endif
    // No transparent huge pages in this kernel: the heap keeps its 4 KB pages.
    return {};
#endif
}

} // namespace KpStartupHeap
