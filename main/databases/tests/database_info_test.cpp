// The database description file against an independent python writer and
// reader of its layout (tests/data/database_info.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "databases/database_info.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace {

const std::string kScript = std::string(QM_TEST_DATA_DIR) + "/database_info.py";

// One description file to read back: the version the script writes and what the reader must make
// of it. The two DWORDs are the values expected after the read, not the ones put into the file.
struct VersionCase {
    int version;
    bool readable;
    DWORD addToImages;
    DWORD overwrite;
};

TEST(DatabaseInfo, ReadsVersionsOneAndTwoAndRefusesThree)
{
    // The script gets 1 and 7 for each version, yet after a version 1 file both fields must be 0,
    // and after version 2 they must be 1 and 7.
    const VersionCase cases[] = {{1, true, 0, 0}, {2, true, 1, 7}, {3, false, 0, 0}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        qm::test::TempFolder folder;
        const std::string path = (folder / "KRMDatabaseInfo.DAT").string();
        ASSERT_EQ(qm::test::RunCommand({"python3", kScript, "make", path, std::to_string(c.version), "1", "7"}).exitCode, 0);
        CKRMDatabaseInfo info;
        EXPECT_EQ(info.Read(folder.path().c_str()), c.readable ? TRUE : FALSE);
        // A refused file must leave the object empty, not half filled, and the short way to the
        // name must refuse it too.
        if (!c.readable) {
            EXPECT_TRUE(info.m_identifier.IsEmpty());
            EXPECT_TRUE(info.m_generalNotes.IsEmpty());
            EXPECT_TRUE(ReadDatabaseName(folder.path().c_str()).IsEmpty());
            continue;
        }
        EXPECT_STREQ(info.m_identifier.GetString(), "id");
        // The name holds the single byte 0xE9, so this also shows that text is read byte for byte,
        // with no conversion to another encoding.
        EXPECT_STREQ(info.m_databaseName.GetString(), "Name \xe9");
        EXPECT_STREQ(info.m_generalNotes.GetString(), "notes");
        EXPECT_EQ(info.m_addToImages, c.addToImages);
        EXPECT_EQ(info.m_overwriteInstitution, c.overwrite);
        EXPECT_STREQ(ReadDatabaseName(folder.path().c_str()).GetString(), "Name \xe9");
    }
}

// The identifier is made once, then kept; what is written reads back in python.
TEST(DatabaseInfo, WritingMakesTheIdentifierOnce)
{
    qm::test::TempFolder folder;
    CKRMDatabaseInfo info;
    info.m_databaseName = "Clinic";
    info.m_addToImages = 1;
    ASSERT_TRUE(info.Write(folder.path().c_str()));
    const std::string identifier = info.m_identifier.GetString();
    // Upper-case groups of 8-4-4-4-12 hex digits, with 4 opening the third group and 8, 9, A or B
    // the fourth: the form of a random (version 4) UUID.
    EXPECT_TRUE(std::regex_match(identifier,
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << identifier;
    // A second object has to read before it writes: the identifier and the other fields come from
    // the file, and only the description is changed.
    CKRMDatabaseInfo again;
    ASSERT_TRUE(again.Read(folder.path().c_str()));
    again.m_description = "second";
    ASSERT_TRUE(again.Write(folder.path().c_str()));
    EXPECT_EQ(std::string(again.m_identifier.GetString()), identifier);

    const auto dump = qm::test::RunCommand({"python3", kScript, "dump", (folder / "KRMDatabaseInfo.DAT").string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    // Version, identifier, name and description, then four empty text fields, then the two
    // numbers. The 1 was set on the first object and came through the second one's read.
    EXPECT_EQ(dump.output, "2\n" + identifier + "\nClinic\nsecond\n\n\n\n\n1 0\n");
    // The folder may hold no second file, such as a temporary one left by writing.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "KRMDatabaseInfo.DAT");
}

TEST(DatabaseInfo, MissingFolderOrFile)
{
    qm::test::TempFolder folder;
    CKRMDatabaseInfo info;
    info.m_databaseName = "kept?";
    // A failed read also clears what the object held before.
    EXPECT_FALSE(info.Read((folder / "absent").c_str()));
    EXPECT_TRUE(info.m_databaseName.IsEmpty());
    EXPECT_FALSE(info.Write((folder / "absent").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
    EXPECT_TRUE(ReadDatabaseName((folder / "absent").c_str()).IsEmpty());
    // Here the folder exists and only the file is absent.
    EXPECT_FALSE(info.Read(folder.path().c_str()));
    EXPECT_TRUE(ReadDatabaseName(folder.path().c_str()).IsEmpty());
}

// A write that cannot finish leaves the old description as it was.
TEST(DatabaseInfo, AFailedWriteKeepsTheOldFile)
{
    qm::test::TempFolder folder;
    CKRMDatabaseInfo info;
    info.m_databaseName = "Original";
    ASSERT_TRUE(info.Write(folder.path().c_str()));
    const std::string path = (folder / "KRMDatabaseInfo.DAT").string();
    const auto before = std::filesystem::file_size(path);
    info.m_databaseName = std::string(70000, 'x').c_str();  // longer than any reader takes
    EXPECT_FALSE(info.Write(folder.path().c_str()));
    // Size and name together show that the old file was neither cut short nor replaced.
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_STREQ(ReadDatabaseName(folder.path().c_str()).GetString(), "Original");
}

}  // namespace
