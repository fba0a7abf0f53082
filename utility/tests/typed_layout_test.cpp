// Checks the typed layouts against an independent writer (a python3 struct
// script): our readers read its file, and our writers produce its bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"
#include "utility/memory_file.h"

#include "file_contents.h"
#include "typed_values.h"

namespace typed_layout_test {

namespace fs = std::filesystem;

// WriteFileHeader and CheckFileHeader both take these two marks and the version, and the script
// has to store the same three values. A change here without one in the script fails both tests at
// the header.
constexpr DWORD kFirst = 0x4C505954;
constexpr DWORD kSecond = 0x54534554;
constexpr LONG kVersion = 7;
// The last three bytes are one UTF-8 character, so the narrow string must pass through byte for
// byte.
const char* const kNarrow = "Quillmoss KRM \xE2\x9C\x93";
// Nine UTF-16 units: the last character lies beyond U+FFFF and takes a surrogate pair, so a writer
// that counted characters would store 8.
const std::u16string kWide = u"Zahn \u00fc \U0001F9B7";
const unsigned char kBlock[] = {1, 2, 3};

// Works for both file classes. The order is that of TypedNumbers::ReadFrom, then the two strings,
// and CheckCommon relies on it. The static type of each argument picks what is written, so the
// casts matter: a plain -2 would go out as an int, not a short.
template <class File>
void WriteCommon(File& file)
{
    EXPECT_TRUE(file.Write(POINT{-5, 6}));
    EXPECT_TRUE(file.Write(SIZE{7, -8}));
    EXPECT_TRUE(file.Write(RECT{1, 2, 3, 4}));
    EXPECT_TRUE(file.Write(3.5f));
    EXPECT_TRUE(file.Write(-1.25e10));
    EXPECT_TRUE(file.Write(static_cast<LONGLONG>(-1234567890123LL)));
    EXPECT_TRUE(file.Write(static_cast<ULONGLONG>(0xFEDCBA9876543210ULL)));
    EXPECT_TRUE(file.Write(-123456));
    EXPECT_TRUE(file.Write(0xDEADBEEFu));
    EXPECT_TRUE(file.Write(static_cast<short>(-2)));
    EXPECT_TRUE(file.Write(static_cast<unsigned short>(65535)));
    EXPECT_TRUE(file.Write('Q'));
    EXPECT_TRUE(file.Write(static_cast<unsigned char>(0xAB)));
    EXPECT_TRUE(file.Write(kNarrow));
    EXPECT_TRUE(file.Write(""));
}

// The ASSERT needs a function returning void and ends only this helper; the calling test carries
// on after it.
template <class File>
void CheckCommon(File& file)
{
    TypedNumbers values;
    // Binds by reference and by declaration order, so the names show what ReadFrom stores. All 13
    // members need a name here: adding one to TypedNumbers stops this line from compiling.
    auto& [point, size, rect, f, d, i64, u64, i32, u32, i16, u16, ch, byte] = values;
    CString narrow;
    // Starts non-empty, so a Read that succeeds but leaves the string alone is caught below.
    CString empty("x");
    ASSERT_TRUE(values.ReadFrom(file) && file.Read(narrow) && file.Read(empty));
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 6);
    EXPECT_EQ(size.cx, 7);
    EXPECT_EQ(size.cy, -8);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    // Both floating-point values are exact in binary, so plain equality holds without a tolerance.
    EXPECT_EQ(f, 3.5f);
    EXPECT_EQ(d, -1.25e10);
    EXPECT_EQ(i64, -1234567890123LL);
    EXPECT_EQ(u64, 0xFEDCBA9876543210ULL);
    EXPECT_EQ(i32, -123456);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(ch, 'Q');
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(narrow, kNarrow);
    EXPECT_TRUE(empty.IsEmpty());
}

class TypedLayoutTest : public ::testing::Test {
protected:
    // Runs the independent writer; returns the path of its file.
    fs::path RunScript(const char* kind) const
    {
        const fs::path output = m_folder / (std::string(kind) + "_script.bin");
        // The single quotes keep paths with spaces together in the shell.
        const std::string command = std::string("python3 '") + QM_TEST_DATA_DIR + "/typed_layout.py' " + kind +
                                    " '" + output.string() + "'";
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a
        // failed script the caller still gets the path and stops when it finds no usable file.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return output;
    }

    // A new fixture object is made for each test, so the tests do not share output files.
    qm::test::TempFolder m_folder{"qm-layout"};
};

TEST_F(TypedLayoutTest, BufferedFileMatchesTheIndependentWriter)
{
    const fs::path scriptFile = RunScript("buffered");

    COSPBufferedFile reader(51200);
    ASSERT_TRUE(reader.OpenRead(scriptFile.c_str(), _SH_DENYWR));
    LONG version = 0;
    ASSERT_TRUE(reader.CheckFileHeader(kFirst, kSecond, kVersion, version));
    EXPECT_EQ(version, kVersion);
    // Both flags start as the opposite of the stored value, so an untouched one fails.
    bool yes = false;
    bool no = true;
    ASSERT_TRUE(reader.Read(yes) && reader.Read(no));
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    CheckCommon(reader);
    std::u16string wide;
    std::u16string emptyWide(u"x");
    ASSERT_TRUE(reader.Read(wide) && reader.Read(emptyWide));
    EXPECT_EQ(wide, kWide);
    EXPECT_TRUE(emptyWide.empty());
    CStringArray strings;
    ASSERT_TRUE(reader.ReadStringArray(strings));
    ASSERT_EQ(strings.GetSize(), 3);
    EXPECT_EQ(strings[0], "a");
    EXPECT_EQ(strings[1], "");
    EXPECT_EQ(strings[2], "ccc");
    CArray<CPoint, const CPoint&> points;
    ASSERT_TRUE(reader.ReadPointArray(points));
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points[1].x, -3);
    EXPECT_EQ(points[1].y, -4);
    unsigned char block[3] = {};
    ASSERT_TRUE(reader.ReadSizedBlock(block, 3));
    EXPECT_EQ(std::memcmp(block, kBlock, 3), 0);
    // The returned array belongs to the caller, hence the unique_ptr. The text has no terminator,
    // so the string is built from the 5 bytes counted in blobSize.
    DWORD blobSize = 0;
    std::unique_ptr<BYTE[]> blob(reader.ReadBlob(blobSize));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blob.get()), blobSize), "blob!");
    // A blob of no length gives a null pointer, the same as a failure would; the size going from 5
    // to 0 is checked as well.
    EXPECT_EQ(reader.ReadBlob(blobSize), nullptr);
    EXPECT_EQ(blobSize, 0u);
    // Nothing may follow the last blob: one more read has to fail and leave the reader at the end
    // of the file.
    int beyond = 0;
    EXPECT_FALSE(reader.Read(beyond));
    EXPECT_TRUE(reader.IsEOF());

    const fs::path ourFile = m_folder / "buffered_ours.bin";
    COSPBufferedFile writer(51200);
    ASSERT_TRUE(writer.OpenWrite(ourFile.c_str(), _SH_DENYRW, TRUE));
    ASSERT_TRUE(writer.WriteFileHeader(kFirst, kSecond, kVersion));
    EXPECT_TRUE(writer.Write(true));
    EXPECT_TRUE(writer.Write(false));
    WriteCommon(writer);
    EXPECT_TRUE(writer.Write(kWide));
    EXPECT_TRUE(writer.Write(std::u16string()));
    CStringArray ourStrings;
    ourStrings.Add("a");
    ourStrings.Add("");
    ourStrings.Add("ccc");
    EXPECT_TRUE(writer.WriteStringArray(ourStrings));
    CArray<CPoint, const CPoint&> ourPoints;
    ourPoints.Add(CPoint(1, 2));
    ourPoints.Add(CPoint(-3, -4));
    EXPECT_TRUE(writer.WritePointArray(ourPoints));
    EXPECT_TRUE(writer.WriteSizedBlock(kBlock, 3));
    EXPECT_TRUE(writer.WriteBlob("blob!", 5));
    EXPECT_TRUE(writer.WriteBlob(nullptr, 0));
    // Close comes before the comparison, since buffered bytes may not be in the file until then.
    ASSERT_TRUE(writer.Close());

    EXPECT_EQ(ReadAll(ourFile), ReadAll(scriptFile));
}

TEST_F(TypedLayoutTest, MemoryFileMatchesTheIndependentWriter)
{
    const std::string scriptBytes = ReadAll(RunScript("memory"));
    ASSERT_FALSE(scriptBytes.empty());

    COSPMemoryFile reader;
    // The reader works on the string's own bytes. scriptBytes is declared first and so is
    // destroyed after the reader.
    reader.Attach(reinterpret_cast<BYTE*>(const_cast<char*>(scriptBytes.data())),
                  static_cast<unsigned int>(scriptBytes.size()), FALSE);
    LONG version = 0;
    ASSERT_TRUE(reader.CheckFileHeader(kFirst, kSecond, kVersion, version));
    CheckCommon(reader);
    unsigned char block[3] = {};
    ASSERT_TRUE(reader.ReadSizedBlock(block, 3));
    EXPECT_EQ(std::memcmp(block, kBlock, 3), 0);
    // Shows that the reads above consumed the whole script file, with no field left over.
    EXPECT_TRUE(reader.IsAtEnd());

    COSPMemoryFile writer;
    ASSERT_TRUE(writer.WriteFileHeader(kFirst, kSecond, kVersion));
    WriteCommon(writer);
    EXPECT_TRUE(writer.WriteSizedBlock(kBlock, 3));
    unsigned int size = 0;
    const BYTE* data = writer.GetData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), scriptBytes);
}

}  // namespace typed_layout_test
