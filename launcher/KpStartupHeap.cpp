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
    // Blocks below a few megabytes (pictures, window buffers) come from the heap; the heap
    // grows by a whole step at a time and gives memory back only when several steps lie free
    // at its top.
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
                MADV_HUGEPAGE) == 0) {
#ifdef MADV_POPULATE_WRITE
        // The start fills the new memory from its beginning; the part below the first 2 MB
        // boundary is mapped in one call instead of a fault per page (kernels before 5.14
        // refuse the advice, and the pages are then faulted in as usual).
        const std::uintptr_t page = std::uintptr_t(getpagesize());
        const std::uintptr_t head = (before + page - 1) & ~(page - 1);
        if (region.begin > head)
            madvise(reinterpret_cast<void*>(head), region.begin - head, MADV_POPULATE_WRITE);
#endif
        return region;
    }
#endif
    // No transparent huge pages in this kernel: the heap keeps its 4 KB pages.
    return {};
#endif
}

} // namespace KpStartupHeap
