/*
 * Serves buffers under 1 MB from the heap and, on Linux, larger ones from anonymous mappings. The
 * returned pointer may lie past the start of its mapping. Callers therefore keep base and mapped
 * and hand both to scratch_free.
 */
#include "ScratchMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace meshkernel {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapThreshold = size_t(1) << 20;
}  // namespace

void advise_huge_pages(void* p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Start rounds up and end down, so a range from 1 MB to 5 MB advises only 2 MB to 4 MB.
    const uintptr_t lo = (a + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const uintptr_t hi = (a + bytes) & ~uintptr_t(kHugePage - 1);
    if (p && hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* scratch_alloc(size_t bytes, void*& base, size_t& mapped)
{
    mapped = 0;
    base = nullptr;
    if (bytes < kMapThreshold) {
        base = ::operator new(bytes == 0 ? 1 : bytes);
        return base;
    }
#if defined(__linux__)
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    // The extra page pays for aligning the start: 3 MB maps 6 MB, and skipping under 2 MB leaves
    // over 4 MB.
    const size_t len = ((bytes + kHugePage - 1) & ~(kHugePage - 1)) + kHugePage;
    void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base = p;
    mapped = len;
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    advise_huge_pages(reinterpret_cast<void*>(a), len - (a - reinterpret_cast<uintptr_t>(p)));
    return reinterpret_cast<void*>(a);
#else
    base = ::operator new(bytes);
    return base;
#endif
}

void scratch_free(void* base, size_t mapped)
{
    if (!base) return;
#if defined(__linux__)
    // Nonzero only for mmap memory, so it selects the matching release.
    if (mapped) {
        munmap(base, mapped);
        return;
    }
#endif
    ::operator delete(base);
}

}  // namespace meshkernel
