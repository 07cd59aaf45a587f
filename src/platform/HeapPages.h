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
