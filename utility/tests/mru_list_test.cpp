// The most-recently-used list: ordering, trimming and its stored form
// (checked byte for byte against the narrow-string layout).
#include "utility/mru_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crt_file.h"
#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"

namespace mru_list_test {

// Lists the texts from index 0, the most recent, down to the oldest.
std::vector<std::string> Entries(const COSPMRUTracker& mru)
{
    std::vector<std::string> entries;
    for (int i = 0; i < mru.GetCount(); ++i)
        entries.push_back(mru.GetAt(i).str());
    return entries;
}

// Builds the four bytes by shifting, lowest first, so the result does not depend on the machine's
// byte order: 11 gives 0B 00 00 00.
std::string Le32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Each test gets its own folder and starts with an empty OSPLastError, which is shared and would
// otherwise carry over a message.
class MRUTrackerTest : public ::testing::Test {
protected:
    qm::test::TempFolder m_folder{"qm-mru"};
    void SetUp() override { OSPLastError.Empty(); }

    std::string Path(const char* name) const { return (m_folder / name).string(); }
    void WriteBytes(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a test loads it.
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }
    std::string ReadBytes(const char* name) const
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(MRUTrackerTest, AddMovesToTheTopAndTrimsTheOldest)
{
    COSPMRUTracker mru;
    const char* texts[] = {"a", "b", "c", "d"};
    // The texts are added in array order, so the last one ends up on top.
    mru.AddList(texts, 4);
    EXPECT_EQ(Entries(mru), (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(mru.Add("b"), 1);  // third: moves to the top, count unchanged
    EXPECT_EQ(Entries(mru), (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_EQ(mru.Add(""), 0);
    EXPECT_EQ(mru.GetCount(), 4);

    mru.RemoveAll();
    // Ten entries fill the list to its maximum, with "0" as the oldest at the bottom.
    for (int i = 0; i < 10; ++i)
        mru.Add(std::to_string(i).c_str());
    // The results seen here are 0 for an empty text, which is not stored, 1 for a text moved to
    // the top, and 3 when a new text pushes out the oldest.
    EXPECT_EQ(mru.Add("new"), 3);
    EXPECT_EQ(mru.GetCount(), 10);
    EXPECT_EQ(mru.GetAt(0).str(), "new");
    EXPECT_EQ(mru.GetAt(9).str(), "1");  // "0" was dropped
    const std::vector<std::string> before = Entries(mru);
    mru.Append("other");  // full: trimmed away again at once
    EXPECT_EQ(Entries(mru), before);
    mru.Append("new");  // an existing text only moves to the bottom
    EXPECT_EQ(mru.GetAt(9).str(), "new");
    EXPECT_EQ(mru.GetAt(0).str(), "9");

    mru.RemoveAll();
    // Texts are compared with case, even for paths, so removing the lower-case form changes
    // nothing.
    mru.Add("C:\\A.DCM");
    EXPECT_TRUE(mru.Contains("C:\\A.DCM"));
    EXPECT_FALSE(mru.Contains("c:\\a.dcm"));
    EXPECT_FALSE(mru.Contains(""));
    mru.Remove("c:\\a.dcm");
    EXPECT_EQ(mru.GetCount(), 1);
    mru.Remove("C:\\A.DCM");
    EXPECT_EQ(mru.GetCount(), 0);
}

TEST_F(MRUTrackerTest, StoredFormRoundTripsWithoutApplyingTheMaximum)
{
    COSPMRUTracker mru;
    mru.Add("/images/one.dcm");
    mru.Add("Doe^Jane \xC3\xA9");
    ASSERT_TRUE(mru.Save(Path("mru.bin").c_str()));
    // The form is a count, then each entry as a length and its bytes without a terminator, newest
    // first. Lengths count bytes, not characters: the accented letter takes two, so the name has 8
    // + 1 + 2 = 11.
    EXPECT_EQ(ReadBytes("mru.bin"), Le32(2) + Le32(11) + "Doe^Jane \xC3\xA9" + Le32(15) + "/images/one.dcm");

    // Twelve entries are more than Add would keep. Load takes them all, and the first in the file
    // becomes index 0.
    std::string many = Le32(12);
    for (int i = 0; i < 12; ++i)
        many += Le32(1) + std::string(1, static_cast<char>('a' + i));
    WriteBytes("many.bin", many);
    COSPMRUTracker loaded;
    ASSERT_TRUE(loaded.Load(Path("many.bin").c_str()));
    EXPECT_EQ(loaded.GetCount(), 12);
    EXPECT_EQ(loaded.GetAt(0).str(), "a");

    // Loading replaces the twelve entries from before. A count of 0 is a valid empty list, unlike
    // a file too short to hold a count.
    WriteBytes("zero.bin", Le32(0));
    EXPECT_TRUE(loaded.Load(Path("zero.bin").c_str()));
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST_F(MRUTrackerTest, DamagedFilesSayWhyAndKeepWhatWasRead)
{
    COSPMRUTracker mru;
    // Promises three entries, but the second claims 5 bytes and has 2. The complete "x" stays in
    // the list although Load returns FALSE, so a failed load can still change the list.
    WriteBytes("short.bin", Le32(3) + Le32(1) + "x" + Le32(5) + "ab");
    EXPECT_FALSE(mru.Load(Path("short.bin").c_str()));
    EXPECT_STREQ(OSPLastError, "Invalid file detected: unable to read all of the MRU entries.");
    EXPECT_EQ(Entries(mru), (std::vector<std::string>{"x"}));

    // A huge count with no entries behind it must end in an ordinary failure.
    WriteBytes("huge.bin", Le32(0x7FFFFFFF));
    EXPECT_FALSE(mru.Load(Path("huge.bin").c_str()));
    EXPECT_EQ(mru.GetCount(), 0);

    WriteBytes("empty.bin", "");
    EXPECT_FALSE(mru.Load(Path("empty.bin").c_str()));
    EXPECT_STREQ(OSPLastError, "Invalid file detected: unable to read the number of entries.");

    EXPECT_FALSE(mru.Load(Path("missing.bin").c_str()));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "Unable to open the file: " + Path("missing.bin"));
    EXPECT_FALSE(mru.LoadFromFile(nullptr));
    EXPECT_STREQ(OSPLastError, "Invalid parameter specified.");
    // Never opened, and refused with the same message as a null pointer.
    COSPBufferedFile closed(0);
    EXPECT_FALSE(mru.SaveToFile(&closed));
    EXPECT_STREQ(OSPLastError, "Invalid parameter specified.");
}

TEST_F(MRUTrackerTest, ListInsideAnotherFile)
{
    COSPMRUTracker mru;
    mru.Add("one");
    {
        COSPBufferedFile file(51200);
        // The inner scope ends the writer before the reader opens the same path.
        ASSERT_TRUE(file.OpenWrite(Path("inside.bin").c_str(), _SH_DENYRW, TRUE));
        ASSERT_TRUE(file.Write(0x1234));
        ASSERT_TRUE(mru.SaveToFile(&file));
        ASSERT_TRUE(file.Write(0x5678));
        ASSERT_TRUE(file.Close());
    }
    COSPBufferedFile file(51200);
    ASSERT_TRUE(file.OpenRead(Path("inside.bin").c_str(), _SH_DENYNO));
    int before = 0, after = 0;
    ASSERT_TRUE(file.Read(before));
    COSPMRUTracker loaded;
    ASSERT_TRUE(loaded.LoadFromFile(&file));
    ASSERT_TRUE(file.Read(after));
    // Holds only if LoadFromFile consumed exactly the bytes that SaveToFile wrote, here 4 + 4 + 3
    // = 11, and left the file open behind them.
    EXPECT_EQ(after, 0x5678);
    EXPECT_EQ(Entries(loaded), (std::vector<std::string>{"one"}));
}

TEST_F(MRUTrackerTest, MenuItemCountFollowsIdentifiersAndLimit)
{
    COSPMRUTracker mru;
    EXPECT_EQ(mru.GetMenuItemCount(0), 0);  // no identifiers: no menu
    mru.m_firstCommandId = 100;
    // Both ends of the range count: 100 to 104 gives five identifiers.
    mru.m_lastCommandId = 104;
    EXPECT_EQ(mru.GetMenuItemCount(0), 1);  // the "<No MRU Available>" item
    for (int i = 0; i < 7; ++i)
        mru.Add(std::to_string(i).c_str());
    // Seven entries are capped by the five identifiers. An argument of 0 sets no further limit,
    // while 3 lowers the count to 3.
    EXPECT_EQ(mru.GetMenuItemCount(0), 5);
    EXPECT_EQ(mru.GetMenuItemCount(3), 3);
    // Without a last identifier there is no menu, even though the list has entries.
    mru.m_lastCommandId = 0;
    EXPECT_EQ(mru.GetMenuItemCount(3), 0);
}

}  // namespace mru_list_test
