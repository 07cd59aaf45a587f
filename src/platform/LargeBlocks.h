#pragma once
#include <cstddef>
#include <new>

// Storage for one large array built at once (an index over every object
// of a map): blocks of 2 MiB and more come in whole huge pages offered to
// the kernel, so that writing them the first time costs a fault per 2 MiB
// and not per 4 KiB; smaller ones come from the general allocator.
namespace LargeBlocks {

void* Allocate(std::size_t Bytes);
// Bytes must be what the block was allocated with.
void Release(void* Block, std::size_t Bytes) noexcept;

} // namespace LargeBlocks

template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(LargeBlocks::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { LargeBlocks::Release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
