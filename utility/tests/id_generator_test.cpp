/*
 * Checks that identifiers are 64-bit, rise by one and stay unique when threads share a generator,
 * and that the program-wide generators are separate objects.
 */
#include "utility/id_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace id_generator_test {

TEST(IDGenerator, StartsWithinTheRandomRangeAndCountsOn)
{
    COSPIDGenerator generator;
    uint64_t first = generator.NextID();
    EXPECT_LE(first, 32767u);
    EXPECT_EQ(generator.NextID(), first + 1);
}

TEST(IDGenerator, CarriesIntoTheUpperHalf)
{
    COSPIDGenerator generator;
    // The value set is the next one handed out, so the second call must carry past 32 bits.
    generator.SetValue(0xFFFFFFFFu);
    EXPECT_EQ(generator.NextID(), 0xFFFFFFFFu);
    EXPECT_EQ(generator.NextID(), 0x100000000u);
}

TEST(IDGenerator, ThreadsNeverShareAnIdentifier)
{
    COSPIDGenerator& generator = OSPFrameIDGenerator();
    std::vector<std::vector<uint64_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto& list : taken)
        threads.emplace_back([&generator, &list] {
            for (int i = 0; i < 5000; ++i)
                list.push_back(generator.NextID());
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<uint64_t> all;
    for (auto& list : taken)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // 20000 identifiers without gaps span 19999. This also needs nothing else to draw from the
    // shared frame generator while the threads run.
    EXPECT_EQ(all.back() - all.front(), all.size() - 1);
}

TEST(IDGenerator, TheThreeProgramGeneratorsAreDistinct)
{
    EXPECT_NE(&OSPTimerIDGenerator(), &OSPFrameIDGenerator());
    EXPECT_NE(&OSPFrameIDGenerator(), &OSPTileIDGenerator());
    // Repeated calls must return the same object, or counting would start again.
    EXPECT_EQ(&OSPTileIDGenerator(), &OSPTileIDGenerator());
}

}  // namespace id_generator_test
