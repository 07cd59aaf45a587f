#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// An array grown by doubling from small blocks past the size that takes
// huge pages keeps every element, and blocks of both kinds are aligned for
// their elements and go back with the size they were taken with (the
// sanitizer build checks the pairing).
TEST(LargeBlocks, ArrayGrowsAcrossHugePagesAndKeepsItsElements)
{
    struct Item {
        double X;
        std::uint32_t Key;
    };
    std::vector<Item, LargeBlockAllocator<Item>> items;
    constexpr std::uint32_t Count = 600000; // about 9 MiB at the end
    for (std::uint32_t i = 0; i < Count; ++i) {
        items.push_back({double(i) * 0.5, i});
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(items.data()) % alignof(Item), 0u);
    }
    for (std::uint32_t i = 0; i < Count; i += 997) {
        EXPECT_EQ(items[i].Key, i);
        EXPECT_EQ(items[i].X, double(i) * 0.5);
    }
    items.shrink_to_fit();
    items.resize(10);
    items.shrink_to_fit();
    EXPECT_EQ(items.back().Key, 9u);
}

TEST(LargeBlocks, BlocksOfEverySizeHoldTheirBytes)
{
    for (const std::size_t bytes : {std::size_t(1), std::size_t(4096), (std::size_t(2) << 20) - 1,
                                    std::size_t(2) << 20, (std::size_t(5) << 20) + 3}) {
        auto* p = static_cast<unsigned char*>(LargeBlocks::Allocate(bytes));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x5A, bytes);
        p[bytes - 1] = 0xA5;
        EXPECT_EQ(p[bytes / 2], bytes > 1 ? 0x5A : 0xA5);
        EXPECT_EQ(p[bytes - 1], 0xA5);
        LargeBlocks::Release(p, bytes);
    }
}
