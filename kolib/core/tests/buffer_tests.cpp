/*
 * Exercises buffers from allocation to release: plain and named allocation, slices and views,
 * error records, wiping and resizing. Most tests go through the Ko_ exports and the IBuffer
 * interface by way of NewBuffer and SliceOf, while the wiping and resizing tests create a
 * Vu::Buffer directly to reach Append and Resize. Lifetimes are checked through the strong counts
 * of the object blocks. The wiping test installs a process-wide observer that fills g_wiped, and
 * has to remove it again before other buffers are freed.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "kocore/buffer.h"
#include "kocore/object_block.h"
#include "kocore/wipe_observer.h"

namespace buffer_tests {

Ko::Buffer NewBuffer(UINT size)
{
    Ko::Buffer buffer;
    EXPECT_EQ(Ko_AllocBuffer(nullptr, size, buffer.ReleaseAndGetAddressOf()), S_OK);
    return buffer;
}

// A refused slice is requested by passing the expected error; the caller then gets the holder as
// the failed call left it, which SliceBounds checks to be empty.
Ko::Buffer SliceOf(Ko::IBuffer* source, UINT offset, UINT size, HRESULT expected = S_OK)
{
    Ko::Buffer view;
    EXPECT_EQ(source->Slice(offset, size, view.ReleaseAndGetAddressOf()), expected);
    return view;
}

TEST(Buffer, AllocatedBufferHasTheRequestedSize)
{
    Ko::Buffer buffer = NewBuffer(10);
    ASSERT_TRUE(buffer.Get());
    EXPECT_EQ(buffer.GetSize(), 10u);
    std::memset(buffer.GetData(), 7, 10);
    EXPECT_EQ(Ko_AllocBuffer(nullptr, 1, nullptr), E_INVALIDARG);
}

TEST(Buffer, NamedBuffersShareOneSection)
{
    // The process id in the name keeps test processes running at the same time from meeting in one
    // section.
    const std::string sectionName = "QmBufferTest" + std::to_string(getpid());
    KoString header{};
    KoString* name = nullptr;
    Ko_CreateStringReference(sectionName.c_str(), static_cast<int>(sectionName.size()), &header, &name);
    Ko::Buffer first, second;
    ASSERT_EQ(Ko_AllocBuffer(name, 16, first.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(Ko_AllocBuffer(name, 16, second.ReleaseAndGetAddressOf()), S_OK);
    // At least 16, not exactly 16, so a section whose size was rounded up also passes.
    ASSERT_GE(first.GetSize(), 16u);
    std::memcpy(first.GetData(), "shared", 6);
    EXPECT_EQ(std::memcmp(second.GetData(), "shared", 6), 0);

    // Starts as a non-null dummy, so the null check below proves that the failing call itself
    // cleared the pointer.
    Ko::IBuffer* refused = reinterpret_cast<Ko::IBuffer*>(0x1);
    EXPECT_LT(Ko_AllocBuffer(name, 0, &refused), 0);  // a section needs a size
    EXPECT_EQ(refused, nullptr);
}

// One slice request against a 10-byte buffer, with the result it must give.
struct SliceCase {
    UINT offset;
    UINT size;
    HRESULT result;
};

class SliceBounds : public ::testing::TestWithParam<SliceCase> {};

// A slice may start at the very end if it is empty (10, 0), but not beyond it (11, 0). For offset
// 8 and size 0xFFFFFFF9 a 32-bit sum would be 1, which a plain "offset + size <= 10" test would
// accept; the expected result is E_BOUNDS.
TEST_P(SliceBounds, OfATenByteBuffer)
{
    const SliceCase& c = GetParam();
    Ko::Buffer buffer = NewBuffer(10);
    Ko::Buffer view = SliceOf(buffer.Get(), c.offset, c.size, c.result);
    if (c.result == S_OK) {
        ASSERT_TRUE(view.Get());
        EXPECT_EQ(view.GetSize(), c.size);
        EXPECT_EQ(view.GetData(), buffer.GetData() + c.offset);
    } else {
        EXPECT_TRUE(!view);
        // Picks up the error recorded by the refused Slice, so no other call that could record one
        // may come in between.
        Ko::Error error;
        EXPECT_EQ(error->GetCode(), E_BOUNDS);
    }
}

// Sizes near 4 GiB must not wrap around the end of the buffer.
INSTANTIATE_TEST_SUITE_P(Cases, SliceBounds,
                         ::testing::Values(SliceCase{0, 10, S_OK}, SliceCase{10, 0, S_OK}, SliceCase{3, 7, S_OK},
                                           SliceCase{4, 7, E_BOUNDS}, SliceCase{11, 0, E_BOUNDS},
                                           SliceCase{2, 0xFFFFFFFFu, E_BOUNDS}, SliceCase{8, 0xFFFFFFF9u, E_BOUNDS},
                                           SliceCase{0xFFFFFFFFu, 2, E_BOUNDS}));

TEST(Buffer, SliceOfASliceKeepsTheFirstBufferAlive)
{
    Ko::Buffer buffer = NewBuffer(10);
    for (int i = 0; i < 10; ++i)
        buffer.GetData()[i] = static_cast<BYTE>('a' + i);
    // The raw address is kept because the holder is emptied before the comparison with it.
    BYTE* bytes = buffer.GetData();
    Ko::Buffer first = SliceOf(buffer.Get(), 2, 6);
    Ko::Buffer second = SliceOf(first.Get(), 1, 3);
    // A slice of a slice holds the owning buffer, not the view it came from.
    Ko::IBuffer* owner = buffer.Get();
    // Three references: the holder named buffer and the two slices. Had the second slice held the
    // first instead, this would be 2 and the next count 2.
    EXPECT_EQ(Vu::Block::StrongCount(owner), 3);
    EXPECT_EQ(Vu::Block::StrongCount(first.Get()), 1);
    buffer = nullptr;
    first = nullptr;
    ASSERT_EQ(second.GetSize(), 3u);
    // Offsets add up, 2 + 1 = 3, so the view starts at 'd'.
    EXPECT_EQ(second.GetData(), bytes + 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(second.GetData()), 3), "def");
    EXPECT_EQ(Vu::Block::StrongCount(owner), 1);
}

// The view has 6 bytes, so an empty slice at offset 6 is its end, while 1 + 6 = 7 passes it. With
// size 0xFFFFFFFF the 32-bit sum would wrap to 0.
TEST(Buffer, SliceOfAViewCountsFromTheView)
{
    Ko::Buffer buffer = NewBuffer(10);
    Ko::Buffer view = SliceOf(buffer.Get(), 4, 6);
    SliceOf(view.Get(), 0, 6);
    SliceOf(view.Get(), 6, 0);
    SliceOf(view.Get(), 1, 6, E_BOUNDS);
    SliceOf(view.Get(), 1, 0xFFFFFFFFu, E_BOUNDS);
}

TEST(Buffer, ViewOverCallerMemoryHasNoSource)
{
    char memory[16] = "caller's bytes";
    Ko::Buffer view;
    ASSERT_EQ(Ko_CreateBufferView(memory, sizeof memory, view.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(view.GetData(), reinterpret_cast<BYTE*>(memory));
    Ko::Buffer slice = SliceOf(view.Get(), 9, 5);
    EXPECT_EQ(slice.GetData(), reinterpret_cast<BYTE*>(memory) + 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slice.GetData()), 5), "bytes");

    // A null pointer is accepted together with size 0, and slicing such a view must leave the
    // pointer null.
    Ko::Buffer empty;
    ASSERT_EQ(Ko_CreateBufferView(nullptr, 0, empty.ReleaseAndGetAddressOf()), S_OK);
    Ko::Buffer emptySlice = SliceOf(empty.Get(), 0, 0);
    EXPECT_EQ(emptySlice.GetData(), nullptr);
}

// The holder's own accessors answer null and 0 when it holds nothing, and leave E_POINTER as the
// recorded error instead of crashing.
TEST(Buffer, EmptyHolderRecordsPointerError)
{
    Ko::Buffer empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetSize(), 0u);
    Ko::Error error;
    EXPECT_EQ(error->GetCode(), E_POINTER);
}

// Copies of the ranges reported to the observer, made during the call because the memory is freed
// afterwards. The observer lambda captures nothing, so the list lives at namespace level.
std::vector<std::string> g_wiped;

TEST(Buffer, BytesAreWipedBeforeTheMemoryIsFreed)
{
    g_wiped.clear();
    Vu::SetWipeObserver([](const void* bytes, std::size_t count) {
        g_wiped.emplace_back(static_cast<const char*>(bytes), count);
    });
    {
        // The inner scope releases the buffer while the observer is still installed; that release
        // gives the second entry.
        Ko::Handle<Vu::Buffer> buffer;
        *buffer.ReleaseAndGetAddressOf() = Vu::Buffer::CreateCopy("key!", 4);
        ASSERT_TRUE(buffer.Get());
        ASSERT_TRUE(buffer->Append("more", 4));  // the grown-out-of array is wiped too
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->GetData()), 8), "key!more");
    }
    Vu::SetWipeObserver(nullptr);
    ASSERT_EQ(g_wiped.size(), 2u);
    // The observer runs after the overwrite, so it sees zeros: 4 bytes from the array Append
    // outgrew, then 8 from the final one.
    EXPECT_EQ(g_wiped[0], std::string(4, '\0'));
    EXPECT_EQ(g_wiped[1], std::string(8, '\0'));
}

TEST(Buffer, ResizeKeepsBytesAndRefusesMoreThan32Bits)
{
    Ko::Handle<Vu::Buffer> buffer;
    *buffer.ReleaseAndGetAddressOf() = Vu::Buffer::CreateCopy("abcdef", 6);
    ASSERT_TRUE(buffer->Resize(3));
    EXPECT_EQ(buffer->GetSize(), 3u);
    ASSERT_TRUE(buffer->Resize(70000));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->GetData()), 3), "abc");
    // 2^33 cut to 32 bits would be 0, so the size must be checked before it is narrowed; a refusal
    // leaves the old size in place.
    EXPECT_FALSE(buffer->Resize(std::size_t{1} << 33));
    EXPECT_EQ(buffer->GetSize(), 70000u);
}

}  // namespace buffer_tests
