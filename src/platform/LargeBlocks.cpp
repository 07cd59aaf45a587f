#include "platform/LargeBlocks.h"

#include <cstdlib>

#if defined(__GLIBC__) && defined(__linux__)
#include <sys/mman.h>
#define TERVANDA_HUGE_PAGES 1
#endif

namespace LargeBlocks {

namespace {

constexpr std::size_t HugeBytes = std::size_t(2) << 20;

} // namespace

void* Allocate(std::size_t Bytes)
{
#ifdef TERVANDA_HUGE_PAGES
    if (Bytes >= HugeBytes) {
        // Rounded up to whole huge pages, as aligned_alloc asks.
        const std::size_t whole = (Bytes + HugeBytes - 1) & ~(HugeBytes - 1);
        if (whole < Bytes)
            throw std::bad_alloc();
        void* p = std::aligned_alloc(HugeBytes, whole);
        if (!p)
            throw std::bad_alloc();
        // Refused where the kernel has no transparent huge pages: the
        // block is then an ordinary one.
        madvise(p, whole, MADV_HUGEPAGE);
        return p;
    }
#endif
    return ::operator new(Bytes);
}

void Release(void* Block, [[maybe_unused]] std::size_t Bytes) noexcept
{
    if (!Block)
        return;
#ifdef TERVANDA_HUGE_PAGES
    if (Bytes >= HugeBytes) {
        std::free(Block);
        return;
    }
#endif
    // The sized form exists only where the compiler has sized deallocation
    // on (g++ does by default, clang 14 does not); the unsized one frees the
    // same block, the allocator looking its size up itself.
#ifdef __cpp_sized_deallocation
    ::operator delete(Block, Bytes);
#else
    ::operator delete(Block);
#endif
}

} // namespace LargeBlocks

