#ifndef KPSTARTUPHEAP_H
#define KPSTARTUPHEAP_H

#include <cstddef>
#include <cstdint>

// The heap of the program's process, set up first thing in main().
//
// While it starts, the program builds several megabytes of widgets, settings, style data and
// pictures.  With the C library's defaults every 4 KB page of that memory costs a page fault
// the first time it is touched, and pictures above 128 KB get mappings of their own that are
// faulted in page by page again.  Here the heap takes its first megabytes in one step and the
// kernel is asked to back them with 2 MB pages where it offers transparent huge pages on
// request; blocks up to a few megabytes come from that heap.
namespace KpStartupHeap {

constexpr std::size_t hugePageSize = std::size_t(2) << 20;
// What the heap grows by at least whenever it grows.
constexpr std::size_t growthStep = std::size_t(8) << 20;
// Blocks from this size up get mappings of their own (the C library's default is 128 KB).
constexpr std::size_t ownMappingFrom = std::size_t(4) << 20;

struct Region
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool isEmpty() const { return end <= begin; }
};

// Sets the allocator up and advises the kernel.  Returns the advised part of the heap (whole
// 2 MB blocks); empty when the system has no transparent huge pages, when the allocator is not
// the C library's (sanitizer builds), or on every call after the first.
Region prepare();

} // namespace KpStartupHeap

#endif // KPSTARTUPHEAP_H
