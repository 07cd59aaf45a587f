#include "platform/HeapPages.h"

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define TERVANDA_HUGE_HEAP 1
#endif

namespace {

constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
// The heap's growth step within a scope: large enough that most of each
// step is still untouched when it is offered.
constexpr int GrowthStep = 32 << 20;
// glibc's own step, restored when the last scope ends. Setting the step
// also stops glibc from raising its mmap threshold by itself from then on:
// the threshold stays where it had come to (large blocks then keep coming
// from their own mappings, as they do in a fresh process).
constexpr int DefaultGrowthStep = 128 << 10;
int depth = 0;

} // namespace

THugeHeapScope::THugeHeapScope()
{
#ifdef TERVANDA_HUGE_HEAP
    if (depth++ == 0)
        mallopt(M_TOP_PAD, GrowthStep);
    const auto brk = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (brk == std::uintptr_t(-1))
        return;
    // Whole huge pages only: the part of the heap below is in use already.
    marked_ = (brk + HugePage - 1) & ~(HugePage - 1);
    active_ = true;
#endif
}

THugeHeapScope::~THugeHeapScope()
{
#ifdef TERVANDA_HUGE_HEAP
    Grew();
    if (--depth == 0)
        mallopt(M_TOP_PAD, DefaultGrowthStep);
#endif
}

void THugeHeapScope::Grew()
{
#ifdef TERVANDA_HUGE_HEAP
    if (!active_)
        return;
    const auto brk = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (brk == std::uintptr_t(-1) || brk < marked_ + HugePage)
        return;
    const std::uintptr_t end = brk & ~(HugePage - 1);
    // A kernel without transparent huge pages refuses; the heap then stays
    // as it is.
    if (madvise(reinterpret_cast<void*>(marked_), end - marked_, MADV_HUGEPAGE) != 0) {
        active_ = false;
        return;
    }
    marked_ = end;
#endif
}
