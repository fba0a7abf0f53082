/*
 * Exercises the array template that stores its elements in separate blocks, mainly with a block
 * size of 3 so that a handful of elements already spans several blocks. Elements go in through Add
 * and InsertAt and out through RemoveAt. The result is then checked as a flat list, and as a
 * layout through LocateElement, GetBlockCount and the blocks' own sizes. Both views matter because
 * a block may grow beyond its size or shrink below it, so an index can't be turned into a block
 * and a position by dividing.
 */
#include "utility/segmented_array.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace segmented_array_test {

using IntArray = COTPArray<int, int>;
using SmallArray = COTPArray<int, int, 3>;

// Reads by index rather than with ForEach, so the ForEach test can compare two separate ways of
// walking the blocks.
std::vector<int> Contents(const SmallArray& array)
{
    std::vector<int> items;
    for (DWORD i = 0; i < array.GetCount(); ++i)
        items.push_back(array.GetAt(i));
    return items;
}

// On an empty array each value equals its index, so after inserts and removals a value still tells
// where its element first stood.
void Fill(SmallArray& array, int count)
{
    for (int i = 0; i < count; ++i)
        array.Add(i);
}

TEST(SegmentedArray, StartsEmpty)
{
    IntArray array;
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_TRUE(array.IsEmpty());
    // The default block size, which is why the tests on IntArray need more than 10000 elements to
    // reach a second block.
    EXPECT_EQ(array.GetBlockSize(), 10000u);
    EXPECT_EQ(array.GetBlockCount(), 0u);
    DWORD inBlock = 7;
    // An index equal to the count names no element, so an empty array gives null even for index 0.
    EXPECT_EQ(array.LocateElement(0, &inBlock), nullptr);
}

TEST(SegmentedArray, AppendingBeyondOneBlockStartsASecondBlockAndRemovingItFreesIt)
{
    IntArray array;
    // One element more than a block holds: indexes 0 to 9999 fill block 0 and index 10000 opens
    // block 1. Add returns the index of the new element.
    for (int i = 0; i < 10001; ++i)
        EXPECT_EQ(array.Add(i * 2), static_cast<DWORD>(i));
    EXPECT_EQ(array.GetCount(), 10001u);
    ASSERT_EQ(array.GetBlockCount(), 2u);

    DWORD inBlock = 0;
    DWORD blockNumber = 0;
    IntArray::Block* last = array.LocateElement(10000, &inBlock, &blockNumber);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(blockNumber, 1u);
    EXPECT_EQ(inBlock, 0u);
    EXPECT_EQ(last->GetSize(), 1);
    EXPECT_EQ(array.LocateElement(9999, &inBlock, &blockNumber)->GetSize(), 10000);
    EXPECT_EQ(blockNumber, 0u);
    EXPECT_EQ(inBlock, 9999u);
    EXPECT_EQ(array.GetAt(10000), 20000);
    EXPECT_EQ(array[5000], 10000);

    // The second block holds just this element, so its removal must free the block too, while the
    // full first block stays as it was.
    array.RemoveAt(10000);
    EXPECT_EQ(array.GetCount(), 10000u);
    EXPECT_EQ(array.GetBlockCount(), 1u);
    EXPECT_EQ(array.GetAt(9999), 19998);
}

TEST(SegmentedArray, LocateElementAcceptsNullOutputs)
{
    SmallArray array;
    Fill(array, 5);
    // The blocks are {0,1,2} {3,4}, so index 4 is at position 1 of the second. GetAt on a block
    // takes that position, not the index in the array.
    EXPECT_EQ(array.LocateElement(4, nullptr, nullptr)->GetAt(1), 4);
}

TEST(SegmentedArray, InsertAtGrowsTheBlockThatHoldsTheIndex)
{
    SmallArray array;
    Fill(array, 6);  // blocks {0,1,2} {3,4,5}
    // The first block becomes {0,100,1,2} and then {0,100,1,200,2}. The second block is not
    // touched, so the number of blocks stays 2.
    array.InsertAt(1, 100);
    array.InsertAt(3, 200);  // the old element 2, still in block 0
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 100, 1, 200, 2, 3, 4, 5}));
    EXPECT_EQ(array.GetBlockCount(), 2u);
    DWORD blockNumber = 9;
    DWORD inBlock = 9;
    EXPECT_EQ(array.LocateElement(0, &inBlock, &blockNumber)->GetSize(), 5);
    // With five elements in block 0, index 5 is the first of block 1. Dividing by the block size
    // would give position 2 instead.
    EXPECT_EQ(array.LocateElement(5, &inBlock, &blockNumber)->GetSize(), 3);
    EXPECT_EQ(blockNumber, 1u);
    EXPECT_EQ(inBlock, 0u);

    // Appending still fills the last block, then starts a new one.
    array.Add(6);
    EXPECT_EQ(array.GetBlockCount(), 3u);
    EXPECT_EQ(array.GetAt(8), 6);
}

TEST(SegmentedArray, InsertAtOrBeyondTheCountInsertsNothing)
{
    // The index equal to the count is refused as well: InsertAt needs an existing element to
    // insert before, and appending is left to Add.
    const DWORD indexes[] = {3, 4, 1000};
    for (DWORD index : indexes) {
        SmallArray array;
        Fill(array, 3);
        array.InsertAt(index, 9);
        EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 2})) << index;
    }
    SmallArray empty;
    empty.InsertAt(0, 1);
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(SegmentedArray, RemoveAtKeepsOrderAcrossBlocks)
{
    struct Case {
        // Applied in order, each index counting in the array as the earlier removals left it: {3,
        // 3, 3} takes out the values 3, 4 and 5.
        std::vector<DWORD> removals;
        std::vector<int> expected;
        DWORD blocks;
    };
    const Case cases[] = {
        {{0}, {1, 2, 3, 4, 5, 6}, 3},
        {{3, 3, 3}, {0, 1, 2, 6}, 2},  // empties the middle block
        {{6}, {0, 1, 2, 3, 4, 5}, 2},
        {{7, 100}, {0, 1, 2, 3, 4, 5, 6}, 3},  // out of range: nothing
        {{0, 0, 0, 0, 0, 0, 0}, {}, 0},
    };
    for (const Case& c : cases) {
        SmallArray array;
        Fill(array, 7);  // {0,1,2} {3,4,5} {6}
        for (DWORD index : c.removals)
            array.RemoveAt(index);
        EXPECT_EQ(Contents(array), c.expected);
        EXPECT_EQ(array.GetBlockCount(), c.blocks);
        EXPECT_EQ(array.GetCount(), c.expected.size());
    }
}

TEST(SegmentedArray, MixedInsertsAndRemovalsMatchAPlainVector)
{
    SmallArray array;
    std::vector<int> model;
    // The fixed seed makes each run take the same steps, so a failure can be repeated. The
    // unsigned product wraps by definition, and next gives 0 to 32767.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned action = next() % 3;
        // An empty model forces an Add, which keeps the modulo by its size in the other two
        // branches from dividing by zero.
        if (action == 0 || model.empty()) {
            array.Add(step);
            model.push_back(step);
        } else if (action == 1) {
            const DWORD index = next() % model.size();
            // The index is below the size here. At the size itself the vector would append and the
            // array would insert nothing, so the two would drift apart.
            array.InsertAt(index, step);
            model.insert(model.begin() + index, step);
        } else {
            const DWORD index = next() % model.size();
            array.RemoveAt(index);
            model.erase(model.begin() + index);
        }
    }
    EXPECT_EQ(Contents(array), model);
}

// ForEach walks the blocks as they stand after inserts (which grow a block
// beyond its size) and removals (which free emptied blocks).
TEST(SegmentedArray, ForEachHandsOverTheElementsInOrderAcrossBlocks)
{
    SmallArray array;
    std::vector<int> visited;
    array.ForEach([&](int item) { visited.push_back(item); });
    EXPECT_TRUE(visited.empty());
    Fill(array, 8);          // {0,1,2} {3,4,5} {6,7}
    array.InsertAt(1, 10);   // {0,10,1,2} ...
    array.RemoveAt(4);       // {0,10,1,2} {4,5} {6,7}
    array.RemoveAt(4);
    array.RemoveAt(4);       // {0,10,1,2} {6,7}
    array.ForEach([&](int item) { visited.push_back(item); });
    EXPECT_EQ(visited, Contents(array));
    EXPECT_EQ(visited, (std::vector<int>{0, 10, 1, 2, 6, 7}));
}

TEST(SegmentedArray, GetAtOutOfRangeThrows)
{
    SmallArray array;
    EXPECT_THROW(array.GetAt(0), std::out_of_range);
    Fill(array, 4);
    // Four elements have the indexes 0 to 3, so the count is the first index that throws.
    EXPECT_THROW(array.GetAt(4), std::out_of_range);
}

TEST(SegmentedArray, RemoveAllEmptiesAndTheArrayIsReusable)
{
    // CString elements, unlike ints, have destructors to run. 25000 of them take three blocks of
    // the default size, the last one half full.
    COTPArray<CString> texts;
    for (int i = 0; i < 25000; ++i)
        texts.Add(CString("x"));
    texts.RemoveAll();
    EXPECT_EQ(texts.GetCount(), 0u);
    EXPECT_EQ(texts.GetBlockCount(), 0u);
    texts.Add(CString("again"));
    EXPECT_EQ(texts.GetAt(0), "again");
}

// Emptied keeping its room, the list holds nothing and fills again as a new
// one, shorter or longer than before, in its blocks of the same size.
TEST(SegmentedArray, RemoveAllKeepingRoomEmptiesAndTheListFillsAgain)
{
    SmallArray array;
    Fill(array, 8);
    // One list goes through shorter and longer rounds and through an empty one, so room kept from
    // an earlier round is refilled partly, fully and beyond its end.
    for (int count : {2, 8, 11, 0, 5}) {
        SCOPED_TRACE(count);
        array.RemoveAllKeepingRoom();
        EXPECT_EQ(array.GetCount(), 0u);
        EXPECT_EQ(array.GetBlockCount(), 0u);
        Fill(array, count);
        std::vector<int> expected;
        for (int i = 0; i < count; ++i)
            expected.push_back(i);
        EXPECT_EQ(Contents(array), expected);
        // Rounds up to whole blocks of 3: a count of 8 gives 10 / 3 = 3, 11 gives 13 / 3 = 4, and
        // 0 gives 2 / 3 = 0.
        EXPECT_EQ(array.GetBlockCount(), static_cast<DWORD>((count + 2) / 3));
        if (count > 0) {
            EXPECT_EQ(array.GetAt(static_cast<DWORD>(count - 1)), count - 1);
        }
    }
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0u);
}

// A first block that reaches an eighth of a block takes its whole room at
// once; the lists on either side of that step and of the block's end hold
// every element in order, a fresh list as one filled again.
TEST(SegmentedArray, ListsAroundTheFirstBlocksGrowthHoldEveryElementInOrder)
{
    IntArray reused;
    // An eighth of 10000 is 1250, so the first four counts lie around that step and the next three
    // around the end of the block.
    for (int count : {1249, 1250, 1251, 1252, 9999, 10000, 10001, 12000}) {
        SCOPED_TRACE(count);
        IntArray fresh;
        reused.RemoveAllKeepingRoom();
        for (IntArray* array : {&fresh, &reused}) {
            for (int i = 0; i < count; ++i)
                array->Add(i * 3);
            ASSERT_EQ(array->GetCount(), static_cast<DWORD>(count));
            EXPECT_EQ(array->GetBlockCount(), static_cast<DWORD>((count + 9999) / 10000));
            int expected = 0;
            array->ForEach([&](int item) {
                EXPECT_EQ(item, expected * 3);
                ++expected;
            });
            // The check inside the callback would also pass if ForEach stopped early, so the
            // number of visits is compared too.
            EXPECT_EQ(expected, count);
            EXPECT_EQ(array->GetAt(static_cast<DWORD>(count - 1)), (count - 1) * 3);
        }
    }
}

TEST(SegmentedArray, ElementsAreReturnedByReference)
{
    SmallArray array;
    Fill(array, 5);
    array.GetAt(4) = 40;
    array[0] = -1;
    EXPECT_EQ(Contents(array), (std::vector<int>{-1, 1, 2, 3, 40}));
}

}  // namespace segmented_array_test
