#include "platform/HeapPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OBJECT_HEAP_TEST_ASAN 1
#endif

namespace {

struct Block {
    unsigned char* p;
    std::size_t size;
    unsigned char fill;
};

bool Intact(const Block& b)
{
    return std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.fill; });
}

} // namespace

// Blocks of many sizes, made and freed in random order across several
// chunks, never overlap, keep their bytes, and every chunk but the one
// blocks are cut from goes back when its blocks do.
TEST(ObjectHeap, BlocksStayApartAndChunksGoBack)
{
    const std::size_t chunksBefore = ObjectHeap::ChunkCount();
    std::mt19937 gen(7);
    const std::size_t sizes[] = {1, 16, 17, 40, 112, 240, 496, 512};
    std::vector<Block> live;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 60000; ++i) {
            const std::size_t size = sizes[gen() % std::size(sizes)];
            auto* p = static_cast<unsigned char*>(ObjectHeap::Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            const auto fill = static_cast<unsigned char>(gen());
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        }
        std::shuffle(live.begin(), live.end(), gen);
        // Half goes back; the survivors must be untouched by the blocks
        // made after in their place.
        for (std::size_t i = live.size() / 2; i < live.size(); ++i)
            ObjectHeap::Release(live[i].p, live[i].size);
        live.resize(live.size() / 2);
        for (const Block& b : live)
            ASSERT_TRUE(Intact(b));
    }
    EXPECT_GT(ObjectHeap::ChunkCount(), chunksBefore + 2);
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const Block& b : live)
        spans.emplace_back(reinterpret_cast<std::uintptr_t>(b.p), reinterpret_cast<std::uintptr_t>(b.p) + b.size);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        ASSERT_LE(spans[i - 1].second, spans[i].first);
    for (const Block& b : live)
        ObjectHeap::Release(b.p, b.size);
#ifndef OBJECT_HEAP_TEST_ASAN
    // Only the chunk blocks are cut from stays. (Under the sanitizer the
    // last releases wait in its queue.)
    EXPECT_LE(ObjectHeap::ChunkCount(), std::max<std::size_t>(chunksBefore, 1));
#endif
}

// Blocks above the pooled sizes come from the general allocator and go
// back to it.
TEST(ObjectHeap, LargeBlocksPassThrough)
{
    const std::size_t chunks = ObjectHeap::ChunkCount();
    void* p = ObjectHeap::Allocate(ObjectHeap::MaxPooled + 1);
    std::memset(p, 1, ObjectHeap::MaxPooled + 1);
    EXPECT_EQ(ObjectHeap::ChunkCount(), chunks);
    ObjectHeap::Release(p, ObjectHeap::MaxPooled + 1);
}

#ifdef OBJECT_HEAP_TEST_ASAN
// A block released to the pool is poisoned at once and is not handed out
// again straight away, so the sanitizer reports a use after free.
TEST(ObjectHeap, ReleasedBlocksArePoisoned)
{
    auto* p = static_cast<char*>(ObjectHeap::Allocate(240));
    EXPECT_FALSE(__asan_region_is_poisoned(p, 240));
    ObjectHeap::Release(p, 240);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 239));
    void* q = ObjectHeap::Allocate(240);
    EXPECT_NE(q, p);
    ObjectHeap::Release(q, 240);
    EXPECT_DEATH(
        {
            volatile char c = p[8];
            (void)c;
        },
        "use-after-poison");
}
#endif
