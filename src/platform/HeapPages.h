#pragma once
// Large pages for the heap while a large structure is built.
//
// Reading a map of a million objects grows the heap by hundreds of
// megabytes in small pieces; each 4 KiB page is then met for the first time
// by a page fault, and on a virtual machine those faults cost more than
// the whole parse (three quarters of a large map's read time). While a
// scope of this class lives, the heap grows in large steps and every part
// of it that has grown since the scope began is offered to the kernel for
// transparent huge pages (2 MiB pages: one fault where 512 were). Nothing
// else changes: the same allocator hands out the same blocks, and the
// memory goes back the usual way when freed.
//
// Works where the C library is glibc and the kernel offers transparent
// huge pages on request; elsewhere it does nothing.
#include <cstddef>
#include <cstdint>

class THugeHeapScope {
public:
    THugeHeapScope();
    ~THugeHeapScope();
    THugeHeapScope(const THugeHeapScope&) = delete;
    THugeHeapScope& operator=(const THugeHeapScope&) = delete;

    // Offers what the heap has grown by since the last call; cheap enough
    // to be called every few thousand allocations.
    void Grew();

private:
    bool active_ = false;
    std::uintptr_t marked_ = 0;
};

// Pooled storage for the many small blocks of a map: its objects and their
// vertex lists. A map of a million objects is a few million blocks; given
// back one by one to the general allocator at close, each free met its
// block's neighbours far out of the cache and merged with them, which took
// longer than reading the map. Here blocks are cut in turn from large
// chunks, and a block goes back by a push onto its chunk's list for its
// size, where the next block of that size is taken from; a chunk whose
// blocks are all back is returned to the system whole. Blocks above
// MaxPooled bytes go to the general allocator.
//
// Not thread-safe: the map and its objects belong to one thread.
//
// Under AddressSanitizer a released block is poisoned and waits in a queue
// of recent releases before it can be handed out again, so a use after
// free is reported as it is with the general allocator (until the block is
// reused, as there). Blocks side by side have no guard bytes between them.
namespace ObjectHeap {

constexpr std::size_t MaxPooled = 512;

void* Allocate(std::size_t Size);
// Size must be the size the block was allocated with.
void Release(void* Block, std::size_t Size) noexcept;

// The chunks held by the pools (for tests).
std::size_t ChunkCount();

} // namespace ObjectHeap
