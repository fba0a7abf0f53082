// The study descriptions file as other programs write it (Python), reloads
// after another process saved it, and saves that never leave a cut file.
#include "shell/study_descriptions.h"

#include <sys/resource.h>

#include <csignal>

#include "other_app_test_support.h"

namespace {

namespace fs = std::filesystem;
using qm::test::ReadFile;

// Tests a list of descriptions against its file on disk, with a Python script playing the other
// program that writes it. Write produces the file in the form named by kind, Load takes it in when
// it is newer than what the list last read or saved, and Names turns the result into plain strings
// for comparison. The file sits in the Configs folder, which Write creates first.
class StudyDescriptionsTest : public qm::test::OtherAppTest {
protected:
    void Write(const char* kind)
    {
        fs::create_directories(Configs());
        const qm::test::CommandResult result = qm::test::RunCommand(
            {"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/study_descriptions.py", kind, File().string()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    fs::path File() const { return Configs() / "StudyDescriptions.TXT"; }
    std::vector<std::string> Names(const CStudyDescriptions& list) const
    {
        std::vector<std::string> names;
        for (const CString& d : list.GetDescriptions())
            names.emplace_back(d.GetString());
        return names;
    }
};

TEST_F(StudyDescriptionsTest, LineEndingsAndLongLines)
{
    const std::vector<std::string> three = {"Full Mouth Series", "Bitewings", "Panoramic"};
    // The long case expects 3000 x characters to come back as two entries: the first ends at 2047
    // and the remaining 953 become the next.
    const struct {
        const char* kind;
        std::vector<std::string> expected;
    } cases[] = {
        {"crlf", three},
        {"crcrlf", three},
        {"lf", three},
        {"long", {std::string(2047, 'x'), std::string(953, 'x'), "Last"}},
    };
    for (const auto& c : cases) {
        // A fresh list for each kind, since one that had already loaded would judge the next file
        // against its earlier read.
        CStudyDescriptions list;
        Write(c.kind);
        ASSERT_TRUE(list.Load()) << c.kind;
        EXPECT_EQ(Names(list), c.expected) << c.kind;
        EXPECT_FALSE(list.Load()) << c.kind;  // not newer
    }
    CStudyDescriptions none;
    fs::remove(File());
    EXPECT_FALSE(none.Load());
    EXPECT_TRUE(none.GetDescriptions().empty());
}

TEST_F(StudyDescriptionsTest, AddSavesAndAnotherWorkstationsSaveIsReadNext)
{
    CStudyDescriptions list;
    EXPECT_TRUE(list.Add("Bitewings"));
    EXPECT_FALSE(list.Add("Bitewings"));   // present: nothing written
    EXPECT_TRUE(list.Add("BITEWINGS"));    // letter case counts
    EXPECT_EQ(ReadFile(File()), "Bitewings\r\nBITEWINGS\r\n");
    EXPECT_FALSE(list.Load());             // our own save is not read back
    EXPECT_EQ(list.GetDescriptions().size(), 2u);

    Write("other");                        // at once: the same second
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"From Another Workstation"}));
}

TEST_F(StudyDescriptionsTest, AFailedSaveKeepsTheFileWholeAndTheEntryInTheList)
{
    CStudyDescriptions list;
    ASSERT_TRUE(list.Add("Bitewings"));
    const std::string before = ReadFile(File());
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with an
    // error instead.
    const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The file holds 11 bytes, so the limit is 13, while both entries need 33: the new content
    // cannot be written in full.
    small.rlim_cur = before.size() + 2;
    setrlimit(RLIMIT_FSIZE, &small);
    const BOOL added = list.Add("Panoramic Radiograph");
    // The limit covers the whole process, so it is lifted before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);
    EXPECT_FALSE(added);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(list.GetDescriptions().size(), 2u);
}

}  // namespace
