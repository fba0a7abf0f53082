/*
 * Drives COSPMemoryFile through its public calls and checks results, sizes, positions and stored
 * bytes. Reads and writes share one position, which a write leaves behind the last byte written,
 * so tests that read back what they wrote call Seek(0) first. The tests on ownership pass blocks
 * in and out with Attach, CopyData and DetachData. The resource tests at the end depend on the
 * small table defined at the top and are skipped when another table is linked in.
 */
#include "utility/memory_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/resources.h"
#include "utility/last_error.h"

#include "typed_values.h"

// A small resource table for this test binary. Weak, so a table generated for
// the test binary later takes precedence (the resource tests then skip).
namespace memory_file_test {
// The first four bytes are a little-endian count of 1, so ReadString takes just "o" and leaves the
// "k" unread.
const unsigned char kBlobBytes[] = {1, 0, 0, 0, 'o', 'k'};
// A C++ array needs at least one element, so the empty resource has a byte here and gets its size
// of 0 from the table entry.
const unsigned char kEmptyBytes[] = {0};
const qm::platform::ResourceEntry kEntries[] = {
    {"RCDATA", 7, kBlobBytes, sizeof(kBlobBytes)},
    {"RCDATA", 8, kEmptyBytes, 0},
};
}  // namespace memory_file_test
// The trailing 2 is the entry count and has to be kept in step with kEntries.
extern "C" __attribute__((weak, visibility("hidden"))) const qm::platform::ResourceTable qm_module_resources = {
    "utility_tests", memory_file_test::kEntries, 2};

namespace memory_file_test {

// Returns the whole contents whatever the current position is. A null data pointer gives an empty
// string, so callers can't tell the two apart.
std::string Contents(const COSPMemoryFile& file)
{
    unsigned int size = 0;
    const BYTE* data = file.GetData(&size);
    return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Takes ints so that values such as 255 can be listed without a narrowing error. Zeros survive
// because the string keeps its own length.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(MemoryFile, NewFileIsEmpty)
{
    COSPMemoryFile file;
    char buffer[4];
    // Starts at a value other than 0, so the check after CopyData proves that the call sets the
    // size even when it returns null.
    unsigned int size = 9;
    // Reading from a file without data gives -1, not a count of 0.
    EXPECT_EQ(file.ReadBytes(buffer, 4), -1);
    EXPECT_EQ(file.GetRemaining(), 0u);
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_FALSE(file.HasData());
    EXPECT_EQ(file.CopyData(size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(file.GetCurrentPointer(), nullptr);
    EXPECT_EQ(file.GetGrowStep(), 10240);
    // At the end ReadChar gives 0, the same value as a stored zero byte. Use IsAtEnd to tell them
    // apart.
    EXPECT_EQ(file.ReadChar(), 0);
}

TEST(MemoryFile, GrowthFollowsTheGrowStep)
{
    COSPMemoryFile small;
    EXPECT_EQ(small.WriteBytes("abcd", 4), 4);
    // The expected capacities fit the larger of the needed size and the old capacity plus the grow
    // step: 4 bytes give 10240, 20000 bytes give 20000, and one byte more gives 20000 + 10240 =
    // 30240.
    EXPECT_EQ(small.GetCapacity(), 10240u);
    EXPECT_EQ(small.GetSize(), 4u);

    COSPMemoryFile large;
    const std::string bytes(20000, 'x');
    EXPECT_EQ(large.WriteBytes(bytes.data(), 20000), 20000);
    EXPECT_EQ(large.GetCapacity(), 20000u);
    EXPECT_EQ(large.WriteBytes("y", 1), 1);
    EXPECT_EQ(large.GetCapacity(), 30240u);

    COSPMemoryFile custom;
    custom.SetGrowStep(16);
    EXPECT_EQ(custom.GetGrowStep(), 16);
    EXPECT_TRUE(custom.Reserve(5));
    EXPECT_EQ(custom.GetCapacity(), 16u);
    // A step of 0 is not kept; it brings back the default.
    custom.SetGrowStep(0);
    EXPECT_EQ(custom.GetGrowStep(), 10240);
}

TEST(MemoryFile, WriteAfterBackwardSeekCutsTheRest)
{
    COSPMemoryFile file;
    const std::string bytes(100, 'a');
    ASSERT_EQ(file.WriteBytes(bytes.data(), 100), 100);
    EXPECT_EQ(file.Seek(10), 10);
    EXPECT_EQ(file.WriteBytes("bbbbb", 5), 5);
    // Position 10 plus 5 written bytes gives 15. The 85 old bytes behind the write are gone, so a
    // write can't patch the middle of a file and keep its tail.
    EXPECT_EQ(file.GetSize(), 15u);
    EXPECT_EQ(Contents(file), std::string(10, 'a') + "bbbbb");
}

TEST(MemoryFile, SeeksAndSkipsStayInsideTheContents)
{
    struct Case {
        const char* what;
        // The lambdas below capture nothing, which is what lets them convert to this plain
        // function pointer.
        int (*move)(COSPMemoryFile&);
        int expected;
    };
    // Targets outside 0 to 10 are clamped, not refused. SeekFromEnd(20) aims at 10 - 20 = -10 and
    // lands on 0; Skip(5) from 8 aims at 13 and lands on 10.
    const Case cases[] = {
        {"from end 4", [](COSPMemoryFile& f) { return f.SeekFromEnd(4); }, 6},
        {"from end 20", [](COSPMemoryFile& f) { return f.SeekFromEnd(20); }, 0},
        {"from end -1", [](COSPMemoryFile& f) { return f.SeekFromEnd(-1); }, 10},
        {"seek 20", [](COSPMemoryFile& f) { return f.Seek(20); }, 10},
        {"seek -3", [](COSPMemoryFile& f) { return f.Seek(-3); }, 0},
        {"skip 5 at 8", [](COSPMemoryFile& f) { f.Seek(8); return f.Skip(5); }, 10},
        {"relative -20", [](COSPMemoryFile& f) { f.Seek(8); return f.SeekRelative(-20); }, 0},
        {"relative 1", [](COSPMemoryFile& f) { f.Seek(8); return f.SeekRelative(1); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COSPMemoryFile file;
        ASSERT_EQ(file.WriteBytes("0123456789", 10), 10);
        // The moves return the new position, not the distance moved.
        EXPECT_EQ(c.move(file), c.expected);
        EXPECT_EQ(file.GetPosition(), c.expected);
        EXPECT_EQ(file.GetRemaining(), 10u - static_cast<unsigned int>(c.expected));
    }
}

TEST(MemoryFile, TypedValuesMatchTheBufferedFileLayout)
{
    COSPMemoryFile file;
    EXPECT_TRUE(file.WriteFileHeader(0x11223344, 0x55667788, 3));
    EXPECT_TRUE(file.Write(POINT{1, -1}));
    EXPECT_TRUE(file.Write(static_cast<short>(2)));
    EXPECT_TRUE(file.Write("ab"));
    EXPECT_TRUE(file.Write(""));
    EXPECT_TRUE(file.WriteSizedBlock("\x05", 1));
    // 37 bytes, numbers little-endian: 12 of header, 8 for the POINT, 2 for the short, then each
    // text as a four-byte count and its characters without a terminator. The empty text is
    // therefore four zeros, and the sized block has the same count-first form.
    EXPECT_EQ(Contents(file), Bytes({0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 3, 0, 0, 0, 1, 0, 0, 0, 255, 255,
                                     255, 255, 2, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 1, 0, 0, 0, 5}));
}

TEST(MemoryFile, TypedValuesRoundTrip)
{
    COSPMemoryFile file;
    EXPECT_TRUE(file.Write(POINT{1, 2}));
    EXPECT_TRUE(file.Write(SIZE{3, 4}));
    EXPECT_TRUE(file.Write(RECT{5, 6, 7, 8}));
    EXPECT_TRUE(file.Write(0.5f));
    EXPECT_TRUE(file.Write(0.25));
    EXPECT_TRUE(file.Write(static_cast<LONGLONG>(-1)));
    // Needs more than 32 bits, so a value cut to 32 bits would come back as 0.
    EXPECT_TRUE(file.Write(static_cast<ULONGLONG>(1ull << 40)));
    EXPECT_TRUE(file.Write(-3));
    EXPECT_TRUE(file.Write(3u));
    EXPECT_TRUE(file.Write(static_cast<short>(-4)));
    EXPECT_TRUE(file.Write(static_cast<unsigned short>(4)));
    EXPECT_TRUE(file.Write('c'));
    EXPECT_TRUE(file.Write(static_cast<unsigned char>(250)));
    EXPECT_TRUE(file.Write(CString("text")));
    file.Seek(0);
    TypedNumbers values;
    // Binding by reference matters: the names refer to the elements of values, which ReadFrom
    // fills further down. Bound to a copy, they would miss what is read.
    auto& [point, size, rect, f, d, i64, u64, i32, u32, i16, u16, ch, byte] = values;
    CString text;
    // Nothing in the stored bytes marks a type, so the values must be read in the order they were
    // written, with the text last.
    EXPECT_TRUE(values.ReadFrom(file) && file.Read(text));
    EXPECT_EQ(point.y, 2);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(rect.right, 7);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(i64, -1);
    EXPECT_EQ(u64, 1ull << 40);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(u32, 3u);
    EXPECT_EQ(i16, -4);
    EXPECT_EQ(u16, 4);
    EXPECT_EQ(ch, 'c');
    EXPECT_EQ(byte, 250);
    EXPECT_EQ(text, "text");
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_FALSE(file.Read(i32));
}

TEST(MemoryFile, StringCountsOutsideTheBoundAreRefused)
{
    for (LONG count : {65536, -1}) {
        SCOPED_TRACE(count);
        COSPMemoryFile file;
        // The cast selects the four-byte int form, which puts a bad count where ReadString expects
        // a length.
        ASSERT_TRUE(file.Write(static_cast<int>(count)));
        ASSERT_TRUE(file.Write("payload"));
        file.Seek(0);
        // Starts non-empty to show that a refused read clears the target instead of leaving the
        // old text.
        CString text("old");
        EXPECT_FALSE(file.ReadString(text));
        EXPECT_TRUE(text.IsEmpty());
        // The count has been consumed but the payload has not, so after a refusal the position is
        // not back at the start.
        EXPECT_EQ(file.GetPosition(), 4);
    }
}

TEST(MemoryFile, ReadZeroTerminatedStopsAfterTheZero)
{
    COSPMemoryFile file;
    // The length 4 leaves out the literal's own terminator, so "C" is ended by the end of the file
    // and not by a zero.
    ASSERT_EQ(file.WriteBytes("AB\0C", 4), 4);
    file.Seek(0);
    CString text;
    EXPECT_TRUE(file.ReadZeroTerminated(text));
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_EQ(file.PeekByte(0), 'C');
    EXPECT_TRUE(file.ReadZeroTerminated(text));
    EXPECT_EQ(text, "C");
    // With nothing left the call fails, which tells the end of the file from an empty text.
    EXPECT_FALSE(file.ReadZeroTerminated(text));
}

TEST(MemoryFile, PeekDoesNotMove)
{
    COSPMemoryFile file;
    ASSERT_EQ(file.WriteBytes("abcdef", 6), 6);
    file.Seek(2);
    char buffer[8] = {};
    // Offsets count from the position: 2 + 1 = 3, where only "def" remains of the 8 bytes asked
    // for. The zeroed buffer supplies the terminator for the string comparison.
    EXPECT_EQ(file.Peek(buffer, 8, 1), 3);
    EXPECT_STREQ(buffer, "def");
    // 2 - 5 lies before the start, so nothing is copied.
    EXPECT_EQ(file.Peek(buffer, 2, -5), 0);
    EXPECT_EQ(file.PeekByte(-2), 'a');
    EXPECT_EQ(file.PeekByte(4), 0);
    EXPECT_EQ(file.GetPosition(), 2);
    EXPECT_EQ(*file.GetCurrentPointer(), 'c');
    EXPECT_EQ(file.ReadChar(), 'c');
}

TEST(MemoryFile, SizedBlocks)
{
    COSPMemoryFile file;
    ASSERT_TRUE(file.WriteSizedBlock("abcdef", 6));
    ASSERT_TRUE(file.WriteSizedBlock("xy", 2));
    ASSERT_TRUE(file.Write(-1));
    file.Seek(0);
    char block[4];
    EXPECT_TRUE(file.ReadSizedBlock(block, 4));
    EXPECT_EQ(std::string(block, 4), "abcd");
    // The block holds 4 + 6 bytes. The two that did not fit are skipped, so the next read starts
    // at the next count.
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_TRUE(file.ReadSizedBlock(block, 4));
    // A block shorter than the buffer is filled up with zeros.
    EXPECT_EQ(std::string(block, 4), std::string("xy\0\0", 4));
    EXPECT_FALSE(file.ReadSizedBlock(block, 4));

    COSPMemoryFile truncated;
    // Claims 10 bytes while 6 follow. The read fails even though the caller's 4 bytes could have
    // been filled.
    ASSERT_TRUE(truncated.Write(10));
    ASSERT_EQ(truncated.WriteBytes("abcdef", 6), 6);
    truncated.Seek(0);
    EXPECT_FALSE(truncated.ReadSizedBlock(block, 4));
}

TEST(MemoryFile, HeaderCheckUsesTheCommonMessages)
{
    struct Case {
        const char* what;
        DWORD first;
        DWORD second;
        LONG version;
        int keep;  // bytes of the header kept
        BOOL accepted;
        const char* message;
    };
    // The header is two four-byte identifiers and a four-byte version. Keeping 5 bytes cuts into
    // the second identifier, keeping 10 cuts into the version.
    const Case cases[] = {
        {"good", 1, 2, 1, 12, TRUE, ""},
        {"newer", 1, 2, 2, 12, FALSE, "An unsupported version (version = 00000002) was detected in the specified file"},
        {"other kind", 2, 1, 1, 12, FALSE,
         "A invalid file type was specified (the file did not contain the proper file identifier)"},
        {"no identifier", 1, 2, 1, 5, FALSE, "Invalid file specified (unable to read file identifier)."},
        {"no version", 1, 2, 1, 10, FALSE, "Invalid file specified (unable to read file version)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COSPMemoryFile file;
        ASSERT_TRUE(file.WriteFileHeader(c.first, c.second, c.version));
        unsigned int size = 0;
        // Takes the block out and attaches it again with a shorter length to imitate a cut file.
        // Nothing seeks afterwards, so the check relies on the position being 0 after Attach.
        BYTE* bytes = file.DetachData(size);
        ASSERT_EQ(size, 12u);
        file.Attach(bytes, static_cast<unsigned int>(c.keep), TRUE);
        // The message is shared by the whole program, and the accepted case expects it to be
        // empty.
        OSPLastError.Empty();
        DWORD firstFound = 0;
        LONG version = 0;
        EXPECT_EQ(file.CheckFileHeaderEx(1, 2, 1, firstFound, version), c.accepted);
        EXPECT_EQ(OSPLastError, c.message);
        // From 8 bytes on both identifiers are readable, and the first is reported even when the
        // header is refused.
        if (c.keep >= 8) {
            EXPECT_EQ(firstFound, c.first);
        }
    }
}

TEST(MemoryFile, AttachCopyDetachAndFree)
{
    BYTE borrowed[] = {'h', 'i'};
    COSPMemoryFile file;
    // FALSE lends the block. It is a local array, so the file must not free it.
    file.Attach(borrowed, 2, FALSE);
    EXPECT_TRUE(file.HasData());
    unsigned int size = 0;
    // The copy belongs to the caller, who releases it with delete[].
    std::unique_ptr<BYTE[]> copy(file.CopyData(size));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), borrowed);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(file.DetachData(size), borrowed);
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(file.HasData());
    EXPECT_EQ(file.DetachData(size), nullptr);

    // Growing a borrowed block replaces it by an owned copy.
    file.Attach(borrowed, 2, FALSE);
    // Writing at position 0 would cut the contents, so the position goes to the end first.
    file.Seek(2);
    EXPECT_EQ(file.WriteBytes("!", 1), 1);
    EXPECT_NE(file.GetData(), borrowed);
    EXPECT_EQ(Contents(file), "hi!");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(borrowed), 2), "hi");

    file.Reset();
    EXPECT_FALSE(file.HasData());
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.WriteBytes("z", 1), 1);
    file.Free();
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetCapacity(), 0u);
}

class MemoryFileResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Compares addresses, not contents: if another table took the weak one's place, resources
        // 7 and 8 can't be expected, and skipping here keeps the test body from running.
        if (qm::platform::ThisModuleResources() != &qm_module_resources ||
            qm::platform::ThisModuleResources()->entries != kEntries)
            GTEST_SKIP() << "the test binary has a generated resource table";
    }
};

TEST_F(MemoryFileResourceTest, LoadsACopyOfTheResource)
{
    COSPMemoryFile file;
    ASSERT_TRUE(file.LoadFromResource(7, "RCDATA"));
    EXPECT_NE(file.GetData(), kBlobBytes);
    CString text;
    EXPECT_TRUE(file.ReadString(text));
    EXPECT_EQ(text, "o");

    // "#7" is the text form of the number 7. Loading again replaces the earlier contents and does
    // not append to them.
    ASSERT_TRUE(file.LoadFromResource("#7", "RCDATA"));
    EXPECT_EQ(file.GetSize(), sizeof(kBlobBytes));
    // An empty resource loads successfully yet leaves no data, so HasData is no test for a failed
    // load.
    EXPECT_TRUE(file.LoadFromResource(8, "RCDATA"));
    EXPECT_FALSE(file.HasData());
    EXPECT_FALSE(file.LoadFromResource(9, "RCDATA"));
    EXPECT_FALSE(file.LoadFromResource(7, "BITMAP"));
    EXPECT_FALSE(file.LoadFromResource("name", "RCDATA"));
    EXPECT_FALSE(file.HasData());
}

}  // namespace memory_file_test
