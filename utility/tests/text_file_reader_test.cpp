/*
 * Writes small files and reads them back through COSPTextFileReader, comparing the lines with what
 * the bytes should give. Open comes first, then ReadLine is called until it returns false, with a
 * flag that decides whether empty lines are delivered or skipped. The fixture's ReadAll wraps that
 * loop, and the later tests call the reader directly to examine its state after a failed Open and
 * after Close.
 */
#include "utility/text_file_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace text_file_reader_test {

class TextFileReader : public ::testing::Test {
protected:
    // Binary mode keeps "\r\n" exactly as given. The name is the same each time, so a second call
    // in one test replaces the file.
    std::string Write(const std::string& bytes)
    {
        const std::string path = (folder / "lines.txt").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> ReadAll(const std::string& bytes, bool keepEmpty)
    {
        COSPTextFileReader reader;
        EXPECT_TRUE(reader.Open(Write(bytes).c_str()));
        std::vector<std::string> lines;
        CString line;
        while (reader.ReadLine(line, keepEmpty))
            lines.push_back(line.GetString());
        return lines;
    }
    qm::test::TempFolder folder;
};

using Lines = std::vector<std::string>;

TEST_F(TextFileReader, LinesComeWithoutLineEndsAndEmptyOnesOnlyWhenKept)
{
    struct Case {
        std::string bytes;
        Lines skipping, keeping;
    };
    // A carriage return is dropped wherever it stands, so "mid\rdle" reads as "middle". A final
    // line end does not add an empty line, and a last line without one is still delivered.
    const Case cases[] = {
        {"one\r\ntwo\r\n\r\nthree", {"one", "two", "three"}, {"one", "two", "", "three"}},
        {"a\n\n\nb\n", {"a", "b"}, {"a", "", "", "b"}},
        {"", {}, {}},
        {"\r\n", {}, {""}},
        {"mid\rdle\n", {"middle"}, {"middle"}},
        {"no end", {"no end"}, {"no end"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAll(c.bytes, false), c.skipping) << c.bytes;
        EXPECT_EQ(ReadAll(c.bytes, true), c.keeping) << c.bytes;
    }
}

TEST_F(TextFileReader, ALongLineComesInPiecesOfAtMost4095Characters)
{
    // 8200 characters come as 4095, 4095 and 10.
    const std::string longLine(4095 * 2 + 10, 'x');
    EXPECT_EQ(ReadAll(longLine + "\r\nnext\n", true),
              (Lines{std::string(4095, 'x'), std::string(4095, 'x'), std::string(10, 'x'), "next"}));
    // A line that exactly fills a piece is not followed by an empty one.
    const std::string exact(4095, 'y');
    // The first "\n" ends the full piece and the second is an empty line of its own.
    EXPECT_EQ(ReadAll(exact + "\n\nz\n", true), (Lines{exact, "", "z"}));
    EXPECT_EQ(ReadAll(exact + "\r\nz\n", true), (Lines{exact, "z"}));
}

TEST_F(TextFileReader, AMissingFileLeavesTheReaderClosedWithTheMessage)
{
    COSPTextFileReader reader;
    // A successful Open comes first, so the failing one must also let go of the file that was
    // already open.
    ASSERT_TRUE(reader.Open(Write("kept\n").c_str()));
    OSPLastError.Empty();
    EXPECT_FALSE(reader.Open((folder / "missing.txt").c_str()));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_STREQ(OSPLastError, "Unable to open the target file.");
    CString line = "unchanged";
    // Reading from a closed reader fails and leaves the caller's string as it was.
    EXPECT_FALSE(reader.ReadLine(line, true));
    EXPECT_STREQ(line, "unchanged");
    EXPECT_FALSE(reader.Open(nullptr));
}

TEST_F(TextFileReader, CloseEndsReadingAndOpenStartsAgain)
{
    COSPTextFileReader reader;
    const std::string path = Write("first\nsecond\n");
    ASSERT_TRUE(reader.Open(path.c_str()));
    CString line;
    ASSERT_TRUE(reader.ReadLine(line, false));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ReadLine(line, false));
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.ReadLine(line, false));
    // Reopening starts at the top of the file and does not go on with "second".
    EXPECT_STREQ(line, "first");
}

}  // namespace text_file_reader_test
