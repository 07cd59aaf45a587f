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

// ---------------------------------------------------------------- pools

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TERVANDA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANDA_ASAN 1
#endif
#endif
#ifdef TERVANDA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// One huge page: a chunk is found from any of its blocks by masking the
// address, and a full chunk costs one page fault where huge pages are on.
constexpr std::size_t ChunkBytes = std::size_t(2) << 20;
constexpr std::size_t Granule = 16;
constexpr std::size_t Classes = ObjectHeap::MaxPooled / Granule;
// The first chunk takes small pages: a small map should not hold a huge
// page that is mostly empty.
constexpr std::size_t HugeFromChunk = 2;
#if defined(TERVANDA_HUGE_HEAP) && !defined(TERVANDA_ASAN)
// An emptied chunk that stays gives its pages back when more than this
// was used of it.
constexpr std::size_t ReturnPagesAbove = 256 << 10;
#endif

// Blocks of every size are cut in turn from the end of the newest chunk,
// as a map is read: an object and its vertex list lie side by side, and
// the memory is written in one sequential stream. A released block waits
// in its chunk's list for its size until a block of that size is asked
// for; each size keeps a list of the chunks that hold such blocks.
struct Chunk {
    char* bump; // blocks never handed out start here
    char* end;
    std::size_t live;
    std::uint32_t listed; // sizes whose list this chunk is in (bit per size)
    void* free[Classes];
    Chunk* prev[Classes];
    Chunk* next[Classes];
};
constexpr std::size_t HeaderBytes = (sizeof(Chunk) + 63) & ~std::size_t(63);
static_assert(Classes <= 32, "one bit of Chunk::listed per size");

Chunk* current = nullptr;        // the chunk blocks are cut from
Chunk* withFree[Classes] = {};   // chunks holding released blocks, per size
std::size_t chunkTotal = 0;

inline void Poison(void* p, std::size_t n)
{
#ifdef TERVANDA_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

inline void Unpoison(void* p, std::size_t n)
{
#ifdef TERVANDA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void List(Chunk* c, std::size_t cls)
{
    c->prev[cls] = nullptr;
    c->next[cls] = withFree[cls];
    if (withFree[cls])
        withFree[cls]->prev[cls] = c;
    withFree[cls] = c;
    c->listed |= std::uint32_t(1) << cls;
}

void Unlist(Chunk* c, std::size_t cls)
{
    if (c->prev[cls])
        c->prev[cls]->next[cls] = c->next[cls];
    else
        withFree[cls] = c->next[cls];
    if (c->next[cls])
        c->next[cls]->prev[cls] = c->prev[cls];
    c->listed &= ~(std::uint32_t(1) << cls);
}

// Forgets the released blocks of an empty chunk.
void UnlistAll(Chunk* c)
{
    while (c->listed) {
        const auto cls = std::size_t(__builtin_ctz(c->listed));
        Unlist(c, cls);
        c->free[cls] = nullptr;
    }
}

// Chunks are mapped on their own where the system allows: taken from the
// general allocator, each aligned chunk left a gap of its size in the heap,
// and the gaps' few touched bytes held whole huge pages. Under the
// sanitizer they come from its allocator, which its leak check scans (a
// text's characters are found only through the object that holds them).
void* MapChunk()
{
#if defined(TERVANDA_HUGE_HEAP) && !defined(TERVANDA_ASAN)
    void* mem = mmap(nullptr, 2 * ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mem);
    const std::uintptr_t aligned = (start + ChunkBytes - 1) & ~(ChunkBytes - 1);
    if (aligned > start)
        munmap(mem, aligned - start);
    if (const std::uintptr_t tail = start + 2 * ChunkBytes - (aligned + ChunkBytes); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + ChunkBytes), tail);
    return reinterpret_cast<void*>(aligned);
#else
    return std::aligned_alloc(ChunkBytes, ChunkBytes);
#endif
}

void UnmapChunk(Chunk* c)
{
    --chunkTotal;
#if defined(TERVANDA_HUGE_HEAP) && !defined(TERVANDA_ASAN)
    munmap(c, ChunkBytes);
#else
    Unpoison(c, ChunkBytes);
    std::free(c);
#endif
}

void Reset(Chunk* c)
{
    c->bump = reinterpret_cast<char*>(c) + HeaderBytes;
    c->live = 0;
    Poison(c->bump, std::size_t(c->end - c->bump));
}

Chunk* NewChunk()
{
    void* mem = MapChunk();
    if (!mem)
        throw std::bad_alloc();
#ifdef TERVANDA_HUGE_HEAP
    if (chunkTotal + 1 >= HugeFromChunk)
        madvise(mem, ChunkBytes, MADV_HUGEPAGE);
#endif
    auto* c = static_cast<Chunk*>(mem);
    c->end = static_cast<char*>(mem) + ChunkBytes;
    c->listed = 0;
    for (std::size_t i = 0; i < Classes; ++i)
        c->free[i] = nullptr;
    Reset(c);
    ++chunkTotal;
    return c;
}

void GiveBack(void* block, std::size_t cls) noexcept
{
    auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(ChunkBytes - 1));
    if (--c->live == 0) {
        UnlistAll(c);
        if (c != current) {
            UnmapChunk(c);
            return;
        }
        // The chunk blocks are cut from stays. A map closed leaves it
        // empty: its pages go back to the system, unless only a little
        // was ever used (an object made and freed over and over must not
        // cost a system call each time).
        const std::size_t used = std::size_t(c->bump - reinterpret_cast<char*>(c));
#if defined(TERVANDA_HUGE_HEAP) && !defined(TERVANDA_ASAN)
        if (used > ReturnPagesAbove) {
            constexpr std::size_t Page = 4096;
            madvise(reinterpret_cast<char*>(c) + Page, ((used + Page - 1) & ~(Page - 1)) - Page, MADV_DONTNEED);
        }
#else
        (void)used;
#endif
        Reset(c);
        return;
    }
    Unpoison(block, sizeof(void*));
    *static_cast<void**>(block) = c->free[cls];
    Poison(block, (cls + 1) * Granule);
    if (!c->free[cls])
        List(c, cls);
    c->free[cls] = block;
}

#ifdef TERVANDA_ASAN
// Recent releases, handed back to their chunks only when pushed out.
constexpr std::size_t QuarantineBlocks = 4096;
struct Quarantine {
    void* blocks[QuarantineBlocks] = {};
    std::size_t next = 0;
};
Quarantine quarantines[Classes];
#endif

} // namespace

void* ObjectHeap::Allocate(std::size_t Size)
{
    if (Size > MaxPooled)
        return ::operator new(Size);
    const std::size_t cls = Size == 0 ? 0 : (Size - 1) / Granule;
    const std::size_t bytes = (cls + 1) * Granule;
    if (Chunk* c = withFree[cls]) {
        void* block = c->free[cls];
        Unpoison(block, bytes);
        c->free[cls] = *static_cast<void**>(block);
        if (!c->free[cls])
            Unlist(c, cls);
        ++c->live;
        return block;
    }
    Chunk* c = current;
    if (!c || std::size_t(c->end - c->bump) < bytes) {
        // The chunk given up still holds live blocks: an emptied current
        // chunk is reset at once. It goes when its last block does.
        c = current = NewChunk();
    }
    void* block = c->bump;
    c->bump += bytes;
    Unpoison(block, bytes);
    ++c->live;
    return block;
}

void ObjectHeap::Release(void* Block, std::size_t Size) noexcept
{
    if (!Block)
        return;
    if (Size > MaxPooled) {
        ::operator delete(Block);
        return;
    }
    const std::size_t cls = Size == 0 ? 0 : (Size - 1) / Granule;
#ifdef TERVANDA_ASAN
    if (__asan_address_is_poisoned(Block)) {
        std::fputs("ObjectHeap: a block released twice\n", stderr);
        std::abort();
    }
    Poison(Block, (cls + 1) * Granule);
    Quarantine& q = quarantines[cls];
    void* out = q.blocks[q.next];
    q.blocks[q.next] = Block;
    q.next = (q.next + 1) % QuarantineBlocks;
    if (out)
        GiveBack(out, cls);
#else
    GiveBack(Block, cls);
#endif
}

std::size_t ObjectHeap::ChunkCount()
{
    return chunkTotal;
}
