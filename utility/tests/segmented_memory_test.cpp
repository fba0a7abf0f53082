/*
 * Exercises a byte buffer that is cut into segments of a fixed size but addressed by one running
 * offset. The tests fill it with a known pattern and read it back over ranges that cross segment
 * borders, mostly with tiny segments so that the borders are easy to follow by hand. They also
 * cover handing segments from one object to another, growing in place and filling from a file. A
 * range that doesn't fit gives FALSE, and for Read and ReadFromFile the part before the stop is
 * still delivered.
 */
#include "utility/segmented_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "platform/crt_file.h"

namespace fs = std::filesystem;

namespace segmented_memory_test {

constexpr uint64_t kMB = 1048576;

// The i / 251 term shifts the pattern as it goes on. Without it the bytes would repeat every 256,
// and data from the wrong segment of 4096 could look right: byte 0 is 0, but byte 4096 is 16.
std::vector<BYTE> Counting(size_t count)
{
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
    return bytes;
}

TEST(SegmentedMemory, AllocateCutsIntoSegments)
{
    COSPSegmentedMemoryObject memory;
    EXPECT_EQ(memory.GetSegmentSize(), kMB);
    // Two and a half megabytes give two full segments and a last one of just the half that is
    // left.
    memory.Allocate(kMB * 5 / 2, TRUE);
    ASSERT_EQ(memory.GetSegmentCount(), 3u);
    EXPECT_EQ(memory.GetSegment(0).length, kMB);
    EXPECT_EQ(memory.GetSegment(1).length, kMB);
    EXPECT_EQ(memory.GetSegment(2).length, kMB / 2);
    EXPECT_EQ(memory.GetSize(), kMB * 5 / 2);
    // The last byte of the short segment, to show that zeroing on request reaches the very end.
    EXPECT_EQ(memory.GetSegment(2).data[kMB / 2 - 1], 0);

    memory.Allocate(10, FALSE);  // frees the old segments first
    EXPECT_EQ(memory.GetSegmentCount(), 1u);
    memory.Free();
    EXPECT_EQ(memory.GetSegmentCount(), 0u);
    EXPECT_EQ(memory.GetSize(), 0u);
}

TEST(SegmentedMemory, Locate)
{
    COSPSegmentedMemoryObject memory;
    memory.Allocate(kMB * 5 / 2, FALSE);
    struct Case {
        uint64_t offset;
        bool found;
        size_t segment;
        uint64_t inSegment;
    };
    const Case cases[] = {
        {0, true, 0, 0},           {kMB - 1, true, 0, kMB - 1},          {kMB, true, 1, 0},
        {kMB * 2 + 5, true, 2, 5}, {kMB * 5 / 2 - 1, true, 2, kMB / 2 - 1}, {kMB * 5 / 2, false, 0, 0},
        {kMB * 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Values that no row expects, so an output that Locate left unset shows up in the rows
        // that are found.
        size_t segment = 99;
        uint64_t inSegment = 99;
        EXPECT_EQ(memory.Locate(c.offset, segment, inSegment) != FALSE, c.found) << c.offset;
        if (c.found) {
            EXPECT_EQ(segment, c.segment) << c.offset;
            EXPECT_EQ(inSegment, c.inSegment) << c.offset;
        }
    }
}

TEST(SegmentedMemory, CopiesCrossSegmentBorders)
{
    COSPSegmentedMemoryObject memory(16);
    memory.Allocate(40, TRUE);
    const std::vector<BYTE> source = Counting(40);
    // Write takes the offset first and then the buffer, while Read takes the buffer first and then
    // the offset.
    ASSERT_TRUE(memory.Write(0, source.data(), 40));
    EXPECT_EQ(memory.GetSegment(1).data[0], source[16]);

    // 10 bytes from 6 before the end of the first segment: 6 from it, 4 from the next.
    BYTE out[10] = {};
    ASSERT_TRUE(memory.Read(out, 10, 10));
    EXPECT_TRUE(std::equal(out, out + 10, source.begin() + 10));

    // A range past the end stops there.
    BYTE tail[8] = {};
    // Only the bytes 36 to 39 exist, so four are copied, the result is FALSE and the rest of the
    // buffer keeps its zeros.
    EXPECT_FALSE(memory.Read(tail, 36, 8));
    EXPECT_TRUE(std::equal(tail, tail + 4, source.begin() + 36));
    EXPECT_EQ(tail[4], 0);
    EXPECT_FALSE(memory.Read(tail, 40, 1));  // offset outside: nothing
    EXPECT_TRUE(memory.Read(tail, 40, 0));   // length 0: nothing to do
    EXPECT_FALSE(memory.Write(0, nullptr, 4));

    memory.Zero();
    ASSERT_TRUE(memory.Read(out, 10, 10));
    EXPECT_EQ(std::accumulate(out, out + 10, 0), 0);
}

TEST(SegmentedMemory, TakeOverAndCopyTo)
{
    COSPSegmentedMemoryObject source(16);
    source.Allocate(40, FALSE);
    const std::vector<BYTE> bytes = Counting(40);
    source.Write(0, bytes.data(), 40);
    const BYTE* firstSegment = source.GetSegment(0).data;

    COSPSegmentedMemoryObject target(64);  // another segment size
    // The target already owns a segment, so the take-over also has to replace earlier contents.
    target.Allocate(5, TRUE);
    target.TakeOver(source);
    EXPECT_EQ(source.GetSegmentCount(), 0u);
    EXPECT_EQ(source.GetSize(), 0u);
    EXPECT_EQ(target.GetSize(), 40u);
    EXPECT_EQ(target.GetSegment(0).data, firstSegment);  // moved, not copied
    BYTE out[10] = {};
    // Offset 20 is byte 4 of the second 16-byte segment. Located with the target's own size of 64
    // it would fall in the first segment, beyond its end.
    ASSERT_TRUE(target.Read(out, 20, 10));  // located by the moved layout
    EXPECT_TRUE(std::equal(out, out + 10, bytes.begin() + 20));

    // Segments of 7 against 16 make the borders of the two objects fall at different places: the
    // 30 bytes lie here as 7, 7, 7, 7 and 2.
    COSPSegmentedMemoryObject copy(7);
    copy.Allocate(30, TRUE);
    // The 5 is the offset in the source; the bytes arrive at the start of the other object.
    ASSERT_TRUE(target.CopyTo(copy, 5, 30));
    std::vector<BYTE> copied(30);
    ASSERT_TRUE(copy.Read(copied.data(), 0, 30));
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), bytes.begin() + 5));
    EXPECT_FALSE(target.CopyTo(copy, 0, 31));  // the other object is smaller
}

TEST(SegmentedMemory, ExtendKeepsContentsAndGivesZeros)
{
    // Grown one record's size at a time across several segments, from a
    // copy whose last segment was allocated short, as a database's memory
    // copy grows with its adds: every byte written before stays, every new
    // byte reads zero, and offsets keep falling in the segment they name.
    constexpr UINT kSegment = 4096;
    // Not a divisor of the segment size, so the steps meet the borders at changing places. Forty
    // of them take the size from 4196 to 45636 bytes, which is 12 segments.
    constexpr uint64_t kStep = 1036;
    COSPSegmentedMemoryObject memory(kSegment);
    // A full segment and one of 100 bytes. The short one must be filled up to 4096 before another
    // may follow, or later offsets would fall in the wrong segment.
    memory.Allocate(kSegment + 100, FALSE);
    const std::vector<BYTE> first = Counting(kSegment + 100);
    ASSERT_TRUE(memory.Write(0, first.data(), first.size()));
    std::vector<BYTE> expected = first;
    for (int i = 0; i < 40; ++i) {
        const uint64_t before = memory.GetSize();
        memory.Extend(before + kStep);
        ASSERT_EQ(memory.GetSize(), before + kStep);
        // Filled with a value other than zero, so the count of zeros below proves that Read
        // delivered them.
        std::vector<BYTE> fresh(kStep, 0xEE);
        ASSERT_TRUE(memory.Read(fresh.data(), before, kStep));
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), 0), static_cast<long>(kStep)) << "step " << i;
        // Each step writes its own value from 1 to 40, never zero, so bytes lost or moved by a
        // later Extend differ from what is expected.
        const std::vector<BYTE> written(kStep, static_cast<BYTE>(i + 1));
        ASSERT_TRUE(memory.Write(before, written.data(), kStep));
        expected.insert(expected.end(), written.begin(), written.end());
    }
    memory.Extend(100);  // never shrinks
    ASSERT_EQ(memory.GetSize(), expected.size());
    std::vector<BYTE> all(expected.size());
    ASSERT_TRUE(memory.Read(all.data(), 0, all.size()));
    EXPECT_EQ(all, expected);
    // The last segment is left out because it alone may be shorter than the rest.
    for (size_t s = 0; s + 1 < memory.GetSegmentCount(); ++s)
        EXPECT_EQ(memory.GetSegment(s).length, kSegment) << "segment " << s;
    size_t index = 0;
    uint64_t inSegment = 0;
    ASSERT_TRUE(memory.Locate(expected.size() - 1, index, inSegment));
    EXPECT_EQ(index, memory.GetSegmentCount() - 1);
    EXPECT_FALSE(memory.Locate(expected.size(), index, inSegment));
    // An empty one grows as well.
    COSPSegmentedMemoryObject empty(kSegment);
    empty.Extend(kSegment * 2 + 5);
    EXPECT_EQ(empty.GetSize(), kSegment * 2 + 5);
    EXPECT_EQ(empty.GetSegmentCount(), 3u);
}

TEST(SegmentedMemory, ReadFromFile)
{
    // mkdtemp writes the folder's name over the X characters, so it needs a string that it may
    // change.
    std::string pattern = (fs::temp_directory_path() / "qm-segments-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string path = (folder / "records.bin").string();
    const std::vector<BYTE> bytes = Counting(50);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is opened below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 50);

    COSPSegmentedMemoryObject memory(16);
    memory.Allocate(64, TRUE);
    const int file = _sopen(path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(file, 0);
    uint64_t bytesRead = 99;
    // Reads from the file's current position to offset 8 of the memory, in pieces of 8, 16 and 16
    // bytes that end at segment borders.
    ASSERT_TRUE(memory.ReadFromFile(file, 8, 40, &bytesRead));
    EXPECT_EQ(bytesRead, 40u);
    std::vector<BYTE> out(40);
    memory.Read(out.data(), 8, 40);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));

    // 10 bytes remain in the file: the chunk of 8 (to the segment's end) is
    // complete, the next read of 16 is short.
    _lseek(file, 40, SEEK_SET);
    // Only complete pieces count: 8 bytes are reported although the file gave up to 10.
    EXPECT_FALSE(memory.ReadFromFile(file, 8, 40, &bytesRead));
    EXPECT_EQ(bytesRead, 8u);
    EXPECT_TRUE(memory.ReadFromFile(file, 8, 0, &bytesRead));
    EXPECT_EQ(bytesRead, 0u);
    // The output for the number of bytes may be null.
    EXPECT_FALSE(memory.ReadFromFile(-1, 0, 1, nullptr));
    // Offset 64 equals the size of the memory, so there is no byte to read into.
    EXPECT_FALSE(memory.ReadFromFile(file, 64, 1, nullptr));
    _close(file);
    fs::remove_all(folder);
}

}  // namespace segmented_memory_test
