/*
 * Checks COSPBufferedFile against real files: the exact bytes of each typed write, the way back
 * through the typed reads, and the results for positions, seeks, the end of the file and failures.
 * WriteRaw and ReadRaw go around the class, so a reader can be tested on bytes no writer made, and
 * a writer by what is really on disk. Written bytes may wait in the buffer, so tests close, flush
 * or seek before they look at the disk. Error messages arrive in the shared OSPLastError, which
 * the fixture empties first. Failing writes are produced with /dev/full or with a child process
 * under a file size limit.
 */
#include "utility/buffered_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "testsupport/isolated_folders.h"
#include "utility/file_header.h"
#include "utility/last_error.h"

#include "typed_values.h"

namespace buffered_file_test {

namespace fs = std::filesystem;

constexpr int kBufferSize = 51200;

// Takes ints so that values above 127 can be listed without a cast; each is cut to one byte, so
// 255 is stored as 0xFF.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

class BufferedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_folder / "file.dat").string();
        // The message is shared between tests, so one left by an earlier test would otherwise
        // still be there.
        OSPLastError.Empty();
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the test opens it. Earlier content is replaced, so a test can call this several
    // times.
    void WriteRaw(const std::string& bytes) const { std::ofstream(m_path, std::ios::binary) << bytes; }

    // Sees only what has reached the disk, not bytes still pending in an open COSPBufferedFile.
    std::string ReadRaw() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The bytes one writer call leaves in a fresh file.
    std::string Written(const std::function<BOOL(COSPBufferedFile&)>& write) const
    {
        COSPBufferedFile file(kBufferSize);
        // The final TRUE drops existing content. All cases of a table share this path, so with
        // FALSE the tail of a longer earlier case would stay behind a shorter one.
        EXPECT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE));
        EXPECT_TRUE(write(file));
        // Has to come before ReadRaw, because a few bytes in a large buffer reach the disk only
        // here.
        EXPECT_TRUE(file.Close());
        return ReadRaw();
    }

    qm::test::TempFolder m_folder{"qm-buffered"};
    std::string m_path;
};

// Numbers are stored low byte first, so 0x11223344 becomes 44 33 22 11. Strings, arrays and blobs
// have a 4-byte count in front. For wide text it counts 16-bit units, not bytes: u"Z" is the count
// 1 followed by two bytes.
TEST_F(BufferedFileTest, EveryTypedValueHasItsByteLayout)
{
    struct Case {
        const char* what;
        std::function<BOOL(COSPBufferedFile&)> write;
        std::string bytes;
    };
    // The closing 0 ends the text and is neither counted nor written: the count is 2 and four
    // bytes follow.
    const WCHAR wide[] = {u'A', 0x00E9, 0};
    CStringArray strings;
    strings.Add("ab");
    strings.Add("");
    CArray<CPoint, const CPoint&> points;
    points.Add(CPoint(1, -1));
    // A bool takes four bytes, like an int. A blob with a null pointer is stored as count 0,
    // whatever size is passed. WriteText, WriteQuotedText and WriteZeros put no count in front,
    // while WriteFormatted does so in a binary file.
    const Case cases[] = {
        {"bool true", [](COSPBufferedFile& f) { return f.Write(true); }, Bytes({1, 0, 0, 0})},
        {"bool false", [](COSPBufferedFile& f) { return f.Write(false); }, Bytes({0, 0, 0, 0})},
        {"point", [](COSPBufferedFile& f) { return f.Write(POINT{1, 2}); }, Bytes({1, 0, 0, 0, 2, 0, 0, 0})},
        {"size", [](COSPBufferedFile& f) { return f.Write(SIZE{3, -1}); }, Bytes({3, 0, 0, 0, 255, 255, 255, 255})},
        {"rect", [](COSPBufferedFile& f) { return f.Write(RECT{1, 2, 3, 4}); },
         Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0})},
        {"float", [](COSPBufferedFile& f) { return f.Write(1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
        {"double", [](COSPBufferedFile& f) { return f.Write(-2.0); }, Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0})},
        {"int64", [](COSPBufferedFile& f) { return f.Write(static_cast<LONGLONG>(-2)); },
         Bytes({0xFE, 255, 255, 255, 255, 255, 255, 255})},
        {"uint64", [](COSPBufferedFile& f) { return f.Write(static_cast<ULONGLONG>(0x0102030405060708ull)); },
         Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"int", [](COSPBufferedFile& f) { return f.Write(0x11223344); }, Bytes({0x44, 0x33, 0x22, 0x11})},
        {"dword", [](COSPBufferedFile& f) { return f.Write(static_cast<DWORD>(0xFFFFFFFE)); },
         Bytes({0xFE, 255, 255, 255})},
        {"short", [](COSPBufferedFile& f) { return f.Write(static_cast<short>(-2)); }, Bytes({0xFE, 0xFF})},
        {"word", [](COSPBufferedFile& f) { return f.Write(static_cast<WORD>(0x1234)); }, Bytes({0x34, 0x12})},
        {"char", [](COSPBufferedFile& f) { return f.Write('A'); }, "A"},
        {"byte", [](COSPBufferedFile& f) { return f.Write(static_cast<BYTE>(0xFF)); }, Bytes({0xFF})},
        {"string", [](COSPBufferedFile& f) { return f.Write("abc"); }, Bytes({3, 0, 0, 0, 'a', 'b', 'c'})},
        {"empty string", [](COSPBufferedFile& f) { return f.Write(""); }, Bytes({0, 0, 0, 0})},
        {"CString", [](COSPBufferedFile& f) { return f.Write(CString("xy")); }, Bytes({2, 0, 0, 0, 'x', 'y'})},
        {"wide string", [&](COSPBufferedFile& f) { return f.Write(wide); },
         Bytes({2, 0, 0, 0, 'A', 0, 0xE9, 0})},
        {"u16string", [](COSPBufferedFile& f) { return f.Write(std::u16string(u"Z")); }, Bytes({1, 0, 0, 0, 'Z', 0})},
        {"string array", [&](COSPBufferedFile& f) { return f.WriteStringArray(strings); },
         Bytes({2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0})},
        {"point array", [&](COSPBufferedFile& f) { return f.WritePointArray(points); },
         Bytes({1, 0, 0, 0, 1, 0, 0, 0, 255, 255, 255, 255})},
        {"sized block", [](COSPBufferedFile& f) { return f.WriteSizedBlock("\x01\x02", 2); },
         Bytes({2, 0, 0, 0, 1, 2})},
        {"blob", [](COSPBufferedFile& f) { return f.WriteBlob("\x09", 1); }, Bytes({1, 0, 0, 0, 9})},
        {"empty blob", [](COSPBufferedFile& f) { return f.WriteBlob(nullptr, 5); }, Bytes({0, 0, 0, 0})},
        {"text", [](COSPBufferedFile& f) { return f.WriteText("a\nb"); }, "a\nb"},
        {"quoted text", [](COSPBufferedFile& f) { return f.WriteQuotedText("q"); }, "\"q\""},
        {"zeros", [](COSPBufferedFile& f) { return f.WriteZeros(3); }, Bytes({0, 0, 0})},
        {"formatted binary", [](COSPBufferedFile& f) { return f.WriteFormatted("%d-%s", 7, "x"); },
         Bytes({3, 0, 0, 0, '7', '-', 'x'})},
        {"header", [](COSPBufferedFile& f) { return f.WriteFileHeader(0x11223344, 0x55667788, 3); },
         Bytes({0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 3, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(c.write), c.bytes);
    }
}

// The file holds no type marks, so the reads must follow the exact order of the writes; a read of
// the wrong width would shift every value after it.
TEST_F(BufferedFileTest, TypedValuesRoundTrip)
{
    CStringArray strings;
    strings.Add("one");
    strings.Add("");
    strings.Add("three");
    CArray<CPoint, const CPoint&> points;
    points.Add(CPoint(5, 6));
    points.Add(CPoint(-7, 8));
    {
        COSPBufferedFile file(kBufferSize);
        ASSERT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYWR, TRUE));
        EXPECT_TRUE(file.WriteFileHeader(0xCAFE, 0xBEEF, 2));
        EXPECT_TRUE(file.Write(true));
        EXPECT_TRUE(file.Write(POINT{-1, 2}));
        EXPECT_TRUE(file.Write(SIZE{3, 4}));
        EXPECT_TRUE(file.Write(RECT{5, 6, 7, 8}));
        EXPECT_TRUE(file.Write(1.5f));
        EXPECT_TRUE(file.Write(2.25));
        // This value and the next do not fit into 32 bits, so a value cut to half its width on
        // either way would be noticed.
        EXPECT_TRUE(file.Write(static_cast<LONGLONG>(-5000000000LL)));
        EXPECT_TRUE(file.Write(static_cast<ULONGLONG>(9000000000ULL)));
        EXPECT_TRUE(file.Write(-9));
        EXPECT_TRUE(file.Write(4000000000u));
        // The casts choose the overload and with it the width on disk: a plain -300 is an int and
        // would take four bytes, not two.
        EXPECT_TRUE(file.Write(static_cast<short>(-300)));
        EXPECT_TRUE(file.Write(static_cast<unsigned short>(60000)));
        EXPECT_TRUE(file.Write('z'));
        EXPECT_TRUE(file.Write(static_cast<unsigned char>(200)));
        EXPECT_TRUE(file.Write(std::u16string(u"w\u00e9de")));
        EXPECT_TRUE(file.Write("narrow"));
        EXPECT_TRUE(file.WriteStringArray(strings));
        EXPECT_TRUE(file.WritePointArray(points));
        EXPECT_TRUE(file.WriteBlob("blob", 4));
        EXPECT_TRUE(file.Close());
    }
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    // Starts at a value the header does not hold, so the 2 below must come from the file.
    LONG version = -1;
    EXPECT_TRUE(file.CheckFileHeader(0xCAFE, 0xBEEF, 2, version));
    EXPECT_EQ(version, 2);
    // Two identifier halves and the version, four bytes each.
    EXPECT_EQ(file.GetPosition(), 12);
    bool flag = false;
    TypedNumbers values;
    // The names are bound to the parts of TypedNumbers by position, so a change to its order or
    // number of members needs the same change here. They are references: reading into point fills
    // values.
    auto& [point, size, rect, f, d, i64, u64, i32, u32, i16, u16, ch, byte] = values;
    std::u16string wide;
    CString narrow;
    EXPECT_TRUE(file.Read(flag));
    EXPECT_TRUE(file.Read(point));
    EXPECT_TRUE(file.Read(size));
    EXPECT_TRUE(file.Read(rect));
    EXPECT_TRUE(file.Read(f));
    EXPECT_TRUE(file.Read(d));
    EXPECT_TRUE(file.Read(i64));
    EXPECT_TRUE(file.Read(u64));
    EXPECT_TRUE(file.Read(i32));
    EXPECT_TRUE(file.Read(u32));
    EXPECT_TRUE(file.Read(i16));
    EXPECT_TRUE(file.Read(u16));
    EXPECT_TRUE(file.Read(ch));
    EXPECT_TRUE(file.Read(byte));
    EXPECT_TRUE(file.Read(wide));
    EXPECT_TRUE(file.Read(narrow));
    EXPECT_TRUE(flag);
    EXPECT_EQ(point.x, -1);
    EXPECT_EQ(point.y, 2);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 4);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.bottom, 8);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(i64, -5000000000LL);
    EXPECT_EQ(u64, 9000000000ULL);
    EXPECT_EQ(i32, -9);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(u16, 60000);
    EXPECT_EQ(ch, 'z');
    EXPECT_EQ(byte, 200);
    EXPECT_EQ(wide, u"w\u00e9de");
    EXPECT_EQ(narrow, "narrow");
    CStringArray readStrings;
    // The size of 3 below shows that the read replaces the old content and does not append to it.
    readStrings.Add("stale");
    EXPECT_TRUE(file.ReadStringArray(readStrings));
    ASSERT_EQ(readStrings.GetSize(), 3);
    EXPECT_EQ(readStrings[2], "three");
    CArray<CPoint, const CPoint&> readPoints;
    EXPECT_TRUE(file.ReadPointArray(readPoints));
    ASSERT_EQ(readPoints.GetSize(), 2);
    EXPECT_EQ(readPoints[1].x, -7);
    DWORD blobSize = 0;
    // The caller owns the returned array and must release it with delete[], hence the array form
    // of unique_ptr.
    std::unique_ptr<BYTE[]> blob(file.ReadBlob(blobSize));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blobSize, 4u);
    EXPECT_EQ(std::memcmp(blob.get(), "blob", 4), 0);
    // Nothing is left after the blob, so this failure also shows that the reads above took exactly
    // as many bytes as were written.
    EXPECT_FALSE(file.Read(i32));
    EXPECT_TRUE(file.IsEOF());
}

// Each case stores a count, the text a readable count asks for, and "tail", then reads it in three
// ways. The largest readable count is 65535; 65536 and negative counts are refused.
TEST_F(BufferedFileTest, StringCountBounds)
{
    struct Case {
        LONG count;
        bool readable;
    };
    const Case cases[] = {{0, true}, {1, true}, {65535, true}, {65536, false}, {-1, false}, {INT32_MIN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Copies the count in the machine's own byte order, so the test relies on a little-endian
        // machine to match the file layout.
        std::string raw(reinterpret_cast<const char*>(&c.count), 4);
        if (c.count > 0 && c.count <= 65535)
            raw += std::string(static_cast<size_t>(c.count), 'x');
        raw += "tail";
        WriteRaw(raw);
        COSPBufferedFile file(kBufferSize);
        ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
        // Starts with text so that a refused count is seen to empty it, just as a count of 0 does.
        CString text("old");
        EXPECT_EQ(file.ReadString(text), c.readable ? TRUE : FALSE);
        EXPECT_EQ(text.GetLength(), c.readable ? c.count : 0);
        // A refused count consumes nothing beyond the count itself.
        EXPECT_EQ(file.GetPosition(), 4 + (c.readable ? c.count : 0));

        ASSERT_EQ(file.Seek(0), 0);
        std::unique_ptr<char[]> alloc(file.ReadStringAlloc());
        // Null is returned for an empty string as well as for a refused count, so the pointer
        // alone does not tell the two apart.
        EXPECT_EQ(alloc != nullptr, c.readable && c.count > 0);

        ASSERT_EQ(file.Seek(0), 0);
        std::u16string wide;
        // The same count now means 16-bit units and needs twice the bytes. Count 1 needs 2 of the
        // 5 bytes behind it and fits; 65535 needs 131070, but only 65539 follow, so the read
        // fails. Testing c.readable first keeps negative counts out of the cast.
        const bool wideFits = c.readable && static_cast<size_t>(c.count) * 2 + 4 <= raw.size();
        EXPECT_EQ(file.ReadWideString(wide), wideFits ? TRUE : FALSE);
    }
}

TEST_F(BufferedFileTest, ShortStringFailsAndEmbeddedZeroEndsTheText)
{
    // The count promises five characters and only two follow. The result is an empty text, not the
    // "ab" that could be read.
    WriteRaw(Bytes({5, 0, 0, 0, 'a', 'b'}));
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    CString text;
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_TRUE(text.IsEmpty());

    // All three counted bytes are present, so the read succeeds, but the text ends at the zero and
    // the 'b' is lost.
    WriteRaw(Bytes({3, 0, 0, 0, 'a', 0, 'b'}));
    // The object is opened again without a Close and starts at the beginning of the rewritten
    // file, with nothing left of the old buffer.
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_TRUE(file.ReadString(text));
    EXPECT_EQ(text, "a");
}

TEST_F(BufferedFileTest, OverlongStringIsRefusedWhenWritten)
{
    const std::string longText(65536, 'x');
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE));
    EXPECT_FALSE(file.WriteString(longText.c_str()));
    // The length is checked before anything is written: not even the count goes out, so the file
    // can still be used.
    EXPECT_EQ(file.GetPosition(), 0);
    // Without its first character the text has 65535 characters, the longest that is accepted.
    EXPECT_TRUE(file.WriteString(longText.substr(1).c_str()));
}

TEST_F(BufferedFileTest, HeaderCheckResultsAndMessages)
{
    struct Case {
        const char* what;
        std::string raw;
        BOOL accepted;
        const char* message;
    };
    // The two identifier halves, 0x11223344 and then 0x55667788, each low byte first.
    const std::string id = Bytes({0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55});
    const char* const wrongType =
        "A invalid file type was specified (the file did not contain the proper file identifier)";
    // A version passes when it is not above the supported 1. The comparison is signed, so the
    // bytes 0, 0, 0, 0x80 make a negative number and pass. The message tells which part failed:
    // identifier too short, identifier different, version too short or version too high.
    const Case cases[] = {
        {"version 0", id + Bytes({0, 0, 0, 0}), TRUE, ""},
        {"version 1", id + Bytes({1, 0, 0, 0}), TRUE, ""},
        {"version 2", id + Bytes({2, 0, 0, 0}), FALSE,
         "An unsupported version (version = 00000002) was detected in the specified file"},
        {"negative version", id + Bytes({0, 0, 0, 0x80}), TRUE, ""},
        {"swapped halves", id.substr(4) + id.substr(0, 4) + Bytes({1, 0, 0, 0}), FALSE, wrongType},
        {"7 bytes", id.substr(0, 7), FALSE, "Invalid file specified (unable to read file identifier)."},
        {"empty", "", FALSE, "Invalid file specified (unable to read file identifier)."},
        {"8 bytes", id, FALSE, "Invalid file specified (unable to read file version)."},
        {"11 bytes", id + Bytes({1, 0, 0}), FALSE, "Invalid file specified (unable to read file version)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw(c.raw + "rest");
        // A header cut short is written again without "rest", whose bytes would fill the gap: 7
        // bytes would become 11, enough for the whole identifier, and the short read would not
        // happen.
        if (c.raw.size() < 12)
            WriteRaw(c.raw);
        COSPBufferedFile file(kBufferSize);
        ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
        OSPLastError.Empty();
        ULONGLONG identifier = 0;
        LONG version = 0;
        EXPECT_EQ(file.CheckFileHeader(0x11223344, 0x55667788, 1, identifier, version), c.accepted);
        EXPECT_EQ(OSPLastError, c.message);
        if (c.accepted) {
            // The half stored first is the low half of the 64-bit identifier.
            EXPECT_EQ(identifier, 0x5566778811223344ull);
            EXPECT_EQ(file.GetPosition(), 12);
        }
    }
}

TEST_F(BufferedFileTest, CheckFileHeaderExReportsTheFirstHalfFound)
{
    // Only the first half is wrong here; the second half and the version match.
    WriteRaw(Bytes({9, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 1, 0, 0, 0}));
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    DWORD first = 0;
    LONG version = 0;
    EXPECT_FALSE(file.CheckFileHeaderEx(0x11223344, 0x55667788, 1, first, version));
    // The half found in the file is handed back even though the check fails, so a caller can see
    // what it met.
    EXPECT_EQ(first, 9u);

    WriteRaw("");
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_FALSE(file.CheckFileHeaderEx(0x11223344, 0x55667788, 1, first, version));
    // When nothing can be read, the caller gets the expected half, not the 9 left from the
    // previous call.
    EXPECT_EQ(first, 0x11223344u);
}

TEST_F(BufferedFileTest, HeaderWriteFailureSetsMessage)
{
    // The file is never opened, so the very first write of the header fails.
    COSPBufferedFile file(kBufferSize);
    EXPECT_FALSE(file.WriteFileHeader(1, 2, 3));
    EXPECT_EQ(OSPLastError, "Unable to write the file identifier.");
}

TEST_F(BufferedFileTest, TextModeFormattedOutputHasNoCountAndCrLf)
{
    // In text mode each \n becomes CR LF on disk and turns back into \n on reading. WriteFormatted
    // leaves out the count it writes in binary mode, since the file is meant to hold plain text.
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenWriteText(m_path.c_str(), _SH_DENYWR, TRUE));
    EXPECT_TRUE(file.WriteFormatted("line %d\n", 1));
    EXPECT_TRUE(file.WriteText("two\n"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadRaw(), "line 1\r\ntwo\r\n");

    ASSERT_TRUE(file.OpenReadText(m_path.c_str(), _SH_DENYNO));
    char text[32] = {};
    // The 13 bytes on disk shrink to 11, because both CRs are dropped and the result counts what
    // was delivered. The zeros already in the array end the text for the comparison below.
    EXPECT_EQ(file.ReadBytes(text, sizeof(text)), 11);
    EXPECT_STREQ(text, "line 1\ntwo\n");
}

TEST_F(BufferedFileTest, PendingBytesCountInPositionAndReachDiskOnSeekAndClose)
{
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYWR, TRUE));
    EXPECT_EQ(file.WriteBytes("0123456789", 10), 10);
    EXPECT_EQ(file.GetPosition(), 10);
    // The ten bytes count in the position but are still in the buffer, so the file on disk is
    // empty.
    EXPECT_EQ(fs::file_size(m_path), 0u);
    // A seek writes out the pending bytes before it moves; in the other order they would land at
    // the new position.
    EXPECT_EQ(file.Seek(2), 2);
    EXPECT_EQ(ReadRaw(), "0123456789");
    EXPECT_EQ(file.WriteBytes("ab", 2), 2);
    // Still 10: the "ab" replaced two bytes and inserted none.
    EXPECT_EQ(file.SeekFromEnd(0), 10);
    EXPECT_EQ(file.SeekRelative(-3), 7);
    // The steps give "0123456789", then "01ab456789", then 'Z' over the '7' at position 7.
    EXPECT_EQ(file.WriteBytes("Z", 1), 1);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadRaw(), "01ab456Z89");
}

TEST_F(BufferedFileTest, SeekingAndSavedPositionsWhileReading)
{
    WriteRaw("0123456789");
    // A buffer of four bytes for a file of ten makes the moves below leave the buffered range, so
    // the buffer has to be filled again.
    COSPBufferedFile file(4);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_EQ(file.GetFileName(), m_path.c_str());
    char c = 0;
    ASSERT_TRUE(file.Read(c));
    int count = 0;
    // The one-byte read filled the buffer with "0123" and took the '0', so three bytes remain,
    // starting at '1'.
    BYTE* buffered = file.GetBufferedData(count);
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(buffered[0], '1');
    EXPECT_EQ(file.SavePosition(), 1);
    // Skip returns the number of bytes passed, not the new position: five from position 1 lead to
    // 6. The Seek methods return the position.
    EXPECT_EQ(file.Skip(5), 5);
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_EQ(file.SeekFromEnd(-2), 8);
    ASSERT_TRUE(file.Read(c));
    EXPECT_EQ(c, '8');
    // Returns to the 1 noted by SavePosition, in spite of the moves and the read since then.
    EXPECT_EQ(file.RestorePosition(), 1);
    ASSERT_TRUE(file.Read(c));
    EXPECT_EQ(c, '1');
    // A target before the start is refused, and the position stays at 2.
    EXPECT_EQ(file.Seek(-1), -1);
    EXPECT_EQ(file.GetPosition(), 2);
    // Only 8 of the 10 bytes lie beyond position 2, so Skip stops at the end and returns the
    // shorter distance.
    EXPECT_EQ(file.Skip(100), 8);
    EXPECT_EQ(file.Skip(0), 0);
}

TEST_F(BufferedFileTest, DirectTransfersUseTheLogicalPosition)
{
    WriteRaw("0123456789");
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    char c = 0;
    ASSERT_TRUE(file.Read(c));
    char direct[4] = {};
    // The one-byte read pulled more of the file into the buffer, so the system's file position is
    // ahead of the logical one. ReadDirect must still continue at position 1.
    EXPECT_EQ(file.ReadDirect(direct, 3), 3);
    EXPECT_EQ(std::string(direct, 3), "123");
    EXPECT_EQ(file.GetPosition(), 4);
    ASSERT_TRUE(file.Read(c));
    EXPECT_EQ(c, '4');
    EXPECT_EQ(file.WriteDirect("x", 1), -1);

    // FALSE keeps the existing content, which is why "56789" is still there at the end.
    ASSERT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYRW, FALSE));
    EXPECT_EQ(file.WriteBytes("ab", 2), 2);
    // The pending "ab" has to go to the file first, or "CD" would land at position 0 and not
    // behind it.
    EXPECT_EQ(file.WriteDirect("CD", 2), 2);
    EXPECT_EQ(file.GetPosition(), 4);
    // Buffered writing continues behind the direct bytes: "ab" at 0, "CD" at 2 and "e" at 4.
    EXPECT_EQ(file.WriteBytes("e", 1), 1);
    EXPECT_EQ(file.ReadDirect(direct, 1), -1);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadRaw(), "abCDe56789");
}

TEST_F(BufferedFileTest, SizedBlocksSkipExcessAndZeroFillShortOnes)
{
    // Two blocks of 30 and 16 bytes, then a count whose four 0xFF bytes read as -1.
    std::string raw = Bytes({30, 0, 0, 0}) + std::string(30, 'a') + Bytes({16, 0, 0, 0}) + std::string(16, 'b') +
                      Bytes({255, 255, 255, 255});
    WriteRaw(raw);
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    char block[24];
    EXPECT_TRUE(file.ReadSizedBlock(block, 24));
    EXPECT_EQ(std::string(block, 24), std::string(24, 'a'));
    // The caller has room for 24 of the 30 bytes. The other 6 are skipped, so that the next count
    // is found at 4 + 30 = 34.
    EXPECT_EQ(file.GetPosition(), 34);
    // Without this fill, zeros behind the 16 stored bytes could not be traced to the read.
    std::memset(block, 'x', sizeof(block));
    EXPECT_TRUE(file.ReadSizedBlock(block, 24));
    EXPECT_EQ(std::string(block, 24), std::string(16, 'b') + std::string(8, '\0'));
    EXPECT_FALSE(file.ReadSizedBlock(block, 24));  // negative count

    WriteRaw(Bytes({10, 0, 0, 0, 'a', 'b'}));
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_FALSE(file.ReadSizedBlock(block, 4));  // the excess lies beyond the end
}

TEST_F(BufferedFileTest, AllocatingReadsAndVerification)
{
    // "abcd", then the count 0x7FFFFFFF, then a single byte.
    WriteRaw(Bytes({'a', 'b', 'c', 'd', 0xFF, 0xFF, 0xFF, 0x7F, 'x'}));
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_TRUE(file.VerifyBytes("ab", 2));
    // A failed comparison takes its bytes as well: the position moves on to 4, where the blob
    // count starts.
    EXPECT_FALSE(file.VerifyBytes("xx", 2));
    EXPECT_EQ(file.ReadAlloc(0), nullptr);
    // Not 0, so that the reset by the failing call is visible.
    DWORD size = 1;
    // A blob count far beyond the file fails without trying to hold it.
    EXPECT_EQ(file.ReadBlob(size), nullptr);
    EXPECT_EQ(size, 0u);
    // The refused blob took only its count, so the 'x' behind it is still to be read.
    std::unique_ptr<BYTE[]> rest(file.ReadAlloc(1));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest[0], 'x');
    EXPECT_EQ(file.ReadAlloc(1), nullptr);
}

TEST_F(BufferedFileTest, IsEofOnlyAfterEveryBufferedByteWasTaken)
{
    WriteRaw("12345");
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_FALSE(file.IsEOF());
    int value = 0;
    ASSERT_TRUE(file.Read(value));
    // One byte is left in the buffer, even if the system file has already been read to its end.
    EXPECT_FALSE(file.IsEOF());
    char last = 0;
    ASSERT_TRUE(file.Read(last));
    // True as soon as the last byte is taken; unlike with feof, no failing read has to come first.
    EXPECT_TRUE(file.IsEOF());
}

TEST_F(BufferedFileTest, ReadsRefusedInWriteModeAndWritesInReadMode)
{
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE));
    ASSERT_TRUE(file.Write(7));
    char buffer[4];
    int value = 0;
    BYTE byte = 0;
    // The refused reads must not disturb the four pending bytes: the position stays at 4 and the
    // number reaches the disk unchanged.
    EXPECT_EQ(file.Skip(2), -1);
    EXPECT_EQ(file.ReadBytes(buffer, 4), -1);
    EXPECT_FALSE(file.Read(value));
    EXPECT_FALSE(file.ReadByte(byte));
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(file.GetPosition(), 4);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadRaw(), Bytes({7, 0, 0, 0}));

    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_EQ(file.WriteBytes("x", 1), -1);
    EXPECT_FALSE(file.Write(1));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadRaw(), Bytes({7, 0, 0, 0}));
}

TEST_F(BufferedFileTest, ClosedFileToleratesEveryOperation)
{
    COSPBufferedFile file(kBufferSize);
    int value = 0;
    char buffer[2];
    // Not 0, so that the reset by GetBufferedData is visible.
    int count = 5;
    // On a closed file, Close and Flush count as success, as there is nothing left to do, while
    // transfers and moves report -1, FALSE or null.
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(file.Seek(0), -1);
    EXPECT_EQ(file.Skip(1), -1);
    EXPECT_EQ(file.ReadBytes(buffer, 2), -1);
    EXPECT_EQ(file.WriteBytes("a", 1), -1);
    EXPECT_FALSE(file.Read(value));
    EXPECT_FALSE(file.Write(value));
    EXPECT_EQ(file.GetBufferedData(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(file.OpenRead((m_folder / "missing").c_str(), _SH_DENYNO));
    EXPECT_TRUE(file.Flush());
}

TEST_F(BufferedFileTest, UnbufferedFileBehavesTheSame)
{
    COSPBufferedFile file(0);
    ASSERT_TRUE(file.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE));
    EXPECT_TRUE(file.Write("abc"));
    EXPECT_TRUE(file.Write(42));
    // A buffer size of 0 sends writes straight to the file, so the bytes are there before Close: 4
    // for the count, 3 for the text and 4 for the int.
    EXPECT_EQ(fs::file_size(m_path), 11u);
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.OpenRead(m_path.c_str(), _SH_DENYNO));
    CString text;
    int value = 0;
    EXPECT_TRUE(file.Read(text));
    EXPECT_TRUE(file.Read(value));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(file.Read(value));
    EXPECT_TRUE(file.IsEOF());
}

TEST_F(BufferedFileTest, AppendCountsFromTheOpenAndRecordsExistence)
{
    COSPBufferedFile file(kBufferSize);
    // The missing file is created, yet ExistedBeforeOpen keeps the state from before the open.
    // This is how a caller can tell a new file from a continued one.
    ASSERT_TRUE(file.OpenAppend(m_path.c_str(), _SH_DENYWR));
    EXPECT_FALSE(file.ExistedBeforeOpen());
    EXPECT_TRUE(file.IsOpenForAppending());
    EXPECT_TRUE(file.WriteText("first"));
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.OpenAppendText(m_path.c_str(), _SH_DENYWR));
    EXPECT_TRUE(file.ExistedBeforeOpen());
    // In append mode the position counts from the open, so the five bytes already in the file are
    // left out.
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_TRUE(file.WriteText("\nsecond"));
    // The position counts the 7 characters passed in, although the \n takes two bytes on disk.
    EXPECT_EQ(file.GetPosition(), 7);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadRaw(), "first\r\nsecond");
}

TEST_F(BufferedFileTest, ShareModeOfAnOpenRefusesAConflictingOpen)
{
    COSPBufferedFile writer(kBufferSize);
    ASSERT_TRUE(writer.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE));
    COSPBufferedFile reader(kBufferSize);
    // The reader itself denies nothing; it is the writer's _SH_DENYRW that keeps it out, even
    // within one process, until the writer closes.
    EXPECT_FALSE(reader.OpenRead(m_path.c_str(), _SH_DENYNO));
    EXPECT_TRUE(writer.Close());
    EXPECT_TRUE(reader.OpenRead(m_path.c_str(), _SH_DENYNO));
}

TEST_F(BufferedFileTest, FullDeviceMakesCloseFalseAndSeekKeepsPendingBytes)
{
    // On Linux each write to this device fails because no space is left.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    COSPBufferedFile file(kBufferSize);
    ASSERT_TRUE(file.OpenWrite("/dev/full", _SH_DENYNO, FALSE));
    // Succeeds because the bytes only go into the buffer; the full device is noticed when Seek,
    // Flush or Close tries to write them.
    EXPECT_TRUE(file.Write(1));
    EXPECT_EQ(file.Seek(0), -1);
    EXPECT_FALSE(file.Flush());
    // Close reports the lost bytes but still closes the file, so a caller cannot try again on the
    // same open.
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

// Runs body in a child process whose files may not grow beyond limit bytes;
// returns the child's exit code.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body)
{
    // The limit applies to a whole process, so it is set in a child and the other tests keep
    // theirs.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
        struct rlimit rl {};
        getrlimit(RLIMIT_FSIZE, &rl);
        // Only the soft limit is lowered. The hard limit stays, so the body can lift the limit
        // again without special rights.
        rl.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &rl);
        // Leaves without running exit handlers or flushing stream buffers copied from the parent,
        // and keeps the child from going on with the other tests. Assertions made in the child
        // would not count in the parent, so the body reports by number.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 100 stands for a child that did not exit normally, apart from the small step numbers the
    // bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Repeats A to Z. As 26 does not divide 64, a 64-byte block that is written twice or left out
// changes the content and not just the length.
std::string Pattern(size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>('A' + i % 26));
    return bytes;
}

TEST_F(BufferedFileTest, ShortFlushKeepsOnlyTheUnwrittenTail)
{
    // A 64-byte buffer and a 100-byte limit: the second block's flush writes
    // 36 of its 64 bytes. Once the limit is lifted, the next flush must write
    // only the remaining 28, not the whole block again.
    const std::string data = Pattern(150);
    const int code = RunWithFileSizeLimit(100, [&] {
        COSPBufferedFile file(64);
        if (!file.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE))
            return 1;
        // Byte 128 is stored in the buffer but not counted, because its flush failed. That is why
        // the result is 127 while the position below is 128.
        if (file.WriteBytes(data.data(), 150) != 127)
            return 2;  // the byte that filled the second block reports the failed flush
        if (file.GetPosition() != 128)
            return 3;
        struct rlimit rl {};
        getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_FSIZE, &rl);
        if (!file.Flush())
            return 4;
        // Goes on at offset 128 and not at 127, as the uncounted byte is already in the buffer;
        // 150 - 128 = 22 bytes remain.
        if (file.WriteBytes(data.data() + 128, 22) != 22)
            return 5;
        return file.Close() ? 0 : 6;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadRaw(), data);
}

TEST_F(BufferedFileTest, CloseReportsAFlushThatCannotComplete)
{
    const std::string data = Pattern(90);
    const int code = RunWithFileSizeLimit(50, [&] {
        COSPBufferedFile file(kBufferSize);
        if (!file.OpenWrite(m_path.c_str(), _SH_DENYRW, TRUE))
            return 1;
        // All 90 bytes fit into the buffer, so the limit of 50 is first met in Close.
        if (file.WriteBytes(data.data(), 90) != 90)
            return 2;
        if (file.Close())
            return 3;
        return file.IsOpen() ? 4 : 0;
    });
    EXPECT_EQ(code, 0);
    // What fits under the limit does reach the disk; the other 40 bytes are lost.
    EXPECT_EQ(ReadRaw(), data.substr(0, 50));
}

TEST(OSPStatFile, SizeAndExistence)
{
    // A missing file gives size 0, just as an empty one would, so existence has to be asked for
    // separately.
    EXPECT_EQ(OSPStatFileSize("/nonexistent/x"), 0u);
    EXPECT_FALSE(OSPStatFileExists("/nonexistent/x"));
    // Folders count as existing too.
    EXPECT_TRUE(OSPStatFileExists(fs::temp_directory_path().c_str()));
    EXPECT_FALSE(OSPStatFileExists(nullptr));
}

}  // namespace buffered_file_test
