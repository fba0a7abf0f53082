// Text associations, text lines and temporary variable values.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"
#include "utility/text_associations.h"
#include "utility/text_lines.h"
#include "utility/text_lines_temporary_values.h"

namespace text_associations_test {

// The block's bytes written by hand, little-endian, independent of our writer.
class Block {
public:
    // Writes the low byte first: 3 becomes 03 00 00 00.
    Block& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>(value >> (8 * i)));
        return *this;
    }
    Block& U64(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<char>(value >> (8 * i)));
        return *this;
    }
    // A text is its 32-bit byte count followed by the bytes without a terminator, so "Q1" takes
    // six bytes and an empty text four.
    Block& Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    // Drops bytes from the end to imitate a truncated file. The count must not exceed what was
    // written, because the unsigned subtraction would wrap to a huge size.
    Block& Cut(size_t bytes)
    {
        m_bytes.resize(m_bytes.size() - bytes);
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class TextAssociationsTest : public ::testing::Test {
protected:
    BOOL LoadBlock(const Block& block, COSPTextAssociationManager& manager)
    {
        const std::string path = (m_folder / "block.bin").string();
        // The temporary stream is closed at the end of this statement, so all bytes are in the
        // file before it is opened for reading.
        std::ofstream(path, std::ios::binary) << block.bytes();
        COSPBufferedFile file(51200);
        EXPECT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
        return manager.Load(&file);
    }

    qm::test::TempFolder m_folder;
};

TEST_F(TextAssociationsTest, LoadKeepsTheEntriesWithText)
{
    COSPTextAssociationManager manager;
    // A block is an entry count, then a 64-bit key and a text for each entry. The entry with key 7
    // has an empty text and is dropped, so three stored entries give two. The first key has its
    // top bit set and must come through unchanged.
    ASSERT_TRUE(LoadBlock(Block().U32(3).U64(0x8000000000000001ull).Text("Q1").U64(7).Text("").U64(9).Text("18, 17"),
                          manager));
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetAt(0).key, 0x8000000000000001ull);
    EXPECT_STREQ(manager.GetAt(0).text, "Q1");
    EXPECT_EQ(manager.GetAt(1).key, 9u);
    EXPECT_STREQ(manager.GetAt(1).text, "18, 17");

    // A second load starts afresh.
    ASSERT_TRUE(LoadBlock(Block().U32(0), manager));
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(TextAssociationsTest, ShortBlockKeepsWhatWasRead)
{
    struct Case {
        Block block;
        INT_PTR kept;
    };
    // An entry is kept only when both its key and its text are complete. In the third case the
    // text announces two bytes but one is left, so only "a" remains. The count 0xFFFFFFFF must not
    // be relied on, as reading ends with the data.
    const Case cases[] = {
        {Block().U32(2).U64(1).Text("a").U64(2).Text("b"), 2},
        {Block().U32(2).U64(1).Text("a"), 1},                  // cut after the first entry
        {Block().U32(2).U64(1).Text("a").U64(2).Text("bc").Cut(1), 1},  // cut inside a text
        {Block().U32(2).U64(1).Text("a").U64(2).Cut(3), 1},   // cut inside a key
        {Block().U32(0xFFFFFFFF).U64(1).Text("a"), 1},      // a count far beyond the block
        {Block().Cut(0), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        COSPTextAssociationManager manager;
        // Only the first block is complete, so success is expected at index 0 alone and that case
        // has to stay first.
        EXPECT_EQ(LoadBlock(cases[i].block, manager) != FALSE, i == 0) << i;
        EXPECT_EQ(manager.GetCount(), cases[i].kept) << i;
    }
    COSPTextAssociationManager manager;
    EXPECT_FALSE(manager.Load(nullptr));
}

TEST(TextLines, SetTruncateAndJoin)
{
    COSPTextLines lines;
    // Setting index 3 in an empty list fills 0 to 2 with empty lines, which gives four lines and
    // three separators.
    lines.SetLine(3, "text", FALSE);
    ASSERT_EQ(lines.GetLines().GetSize(), 4);
    EXPECT_EQ(lines.Join().str(), "\n\n\ntext");

    lines.SetLine(1, "one", FALSE);
    EXPECT_EQ(lines.Join().str(), "\none\n\ntext");
    lines.SetLine(5, "five", FALSE);
    EXPECT_EQ(lines.GetLines().GetSize(), 6);

    // TRUE drops the lines after the one being set, while FALSE above left them in place.
    lines.SetLine(0, "first", TRUE);
    EXPECT_EQ(lines.GetLines().GetSize(), 1);
    EXPECT_EQ(lines.Join().str(), "first");

    lines.SetLine(2, "c", FALSE);
    lines.TruncateAfter(1);
    EXPECT_EQ(lines.Join().str(), "first\n");
    lines.TruncateAfter(-1);
    EXPECT_EQ(lines.GetLines().GetSize(), 0);
    EXPECT_EQ(lines.Join().str(), "");

    // A negative index is ignored, and so is its truncation flag.
    lines.SetLine(-1, "ignored", TRUE);
    EXPECT_EQ(lines.GetLines().GetSize(), 0);
    lines.SetSeparator(", ");
    lines.SetLine(1, "b", FALSE);
    lines.SetLine(0, "a", FALSE);
    EXPECT_EQ(lines.Join().str(), "a, b");
}

// Counts living entries through a reference, so the counter has to outlive them. The destructor
// overrides a virtual one, which lets a delete through the base class lower the count.
class CountedEntry : public COSPTemporaryVariableValues_ENTRYBASE {
public:
    explicit CountedEntry(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountedEntry() override { --m_alive; }

private:
    int& m_alive;
};

TEST(TemporaryVariableValues, OwnsItsEntries)
{
    int alive = 0;
    {
        COSPTemporaryVariableValues values;
        EXPECT_EQ(values.Add(new CountedEntry(alive)), 0);
        EXPECT_EQ(values.Add(new CountedEntry(alive)), 1);
        // Null is refused with -1 and takes no index.
        EXPECT_EQ(values.Add(nullptr), -1);
        EXPECT_EQ(alive, 2);
        values.RemoveAll();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(values.GetCount(), 0);
        values.Add(new CountedEntry(alive));
    }
    EXPECT_EQ(alive, 0);  // the destructor frees what is left
}

}  // namespace text_associations_test
