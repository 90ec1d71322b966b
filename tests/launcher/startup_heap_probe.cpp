// Starts as the launcher does and reports its heap to tst_launcher: the advised range, where
// picture-sized blocks landed (more of them than the heap's first step holds), then the
// process's mappings as the kernel lists them.
#include "KpStartupHeap.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    const KpStartupHeap::Region region = KpStartupHeap::prepare();
    std::printf("%llx %llx", (unsigned long long)region.begin, (unsigned long long)region.end);
    enum { pictures = 12 };
    void* volatile picture[pictures];
    for (int i = 0; i < pictures; ++i) {
        picture[i] = std::malloc(std::size_t(1) << 20);
        std::printf(" %llx", (unsigned long long)(std::uintptr_t)picture[i]);
    }
    std::printf("\n");
    if (FILE* smaps = std::fopen("/proc/self/smaps", "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, smaps)) > 0)
            std::fwrite(buffer, 1, n, stdout);
        std::fclose(smaps);
    }
    for (int i = 0; i < pictures; ++i)
        std::free(picture[i]);
    return 0;
}
