// "CaptureScripts.DAT" in a fresh data root: the built-in scripts without a
// file, files from the tests' independent Python writer read, sorted and
// written back byte for byte, and the headers and records that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "capture/capture_scripts.h"
#include "capture_test_support.h"
#include "script_test_support.h"

namespace script_file_test {
namespace {

using qm::capture::CCaptureScripts;

// Names in collection order, so one comparison checks the count, the names and the sorting
// together.
std::vector<std::string> Names(const CCaptureScripts& scripts)
{
    std::vector<std::string> names;
    for (int i = 0; i < scripts.GetCount(); ++i)
        names.emplace_back(scripts.GetAt(i)->m_name.GetString());
    return names;
}

// Asks a throwaway collection for its file name. The tests construct their CaptureRoot first, and
// the path is then expected in that root's Bin().
std::filesystem::path ScriptsPath()
{
    CCaptureScripts scripts;
    CString path;
    scripts.GetFileName(path);
    return path.GetString();
}

TEST(CaptureScriptsFile, NoFileGivesTheThreeDefaultsAndWritesNothing)
{
    qm::test::CaptureRoot root;
    EXPECT_EQ(ScriptsPath(), root.Bin() / "CaptureScripts.DAT");
    CCaptureScripts scripts;
    // FALSE is no error here: the collection still ends up with the three built-in scripts, and no
    // box is shown.
    EXPECT_FALSE(scripts.Load());  // nothing was read
    ASSERT_EQ(Names(scripts),
              (std::vector<std::string>{"FMX and Pan Exam", "FMX and XC Exam", "PX, DX and XC Exam"}));
    EXPECT_FALSE(std::filesystem::exists(ScriptsPath()));
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_STREQ(scripts.GetAt(1)->m_description, "Take an FMX followed by an intra-oral camera series");
    // The separator stands between the steps and not after the last one.
    EXPECT_STREQ(scripts.GetAt(2)->Describe("; "),
                 "Step 1: Capture modality (PX); Step 2: Capture modality (DX); Step 3: Capture modality (XC)");
    EXPECT_STREQ(scripts.GetAt(0)->Describe("; "),
                 "Step 1: Capture modality (IO), Progression (FMX_18.Progression); Step 2: Capture modality (PX)");
    // Upper-case GUID text without braces. The 4 opening the third group is the version for random
    // GUIDs, and 8, 9, A or B opening the fourth is the standard variant.
    const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::regex_match(scripts.GetAt(i)->m_identifier.GetString(), guid))
            << scripts.GetAt(i)->m_identifier.GetString();
    EXPECT_STRNE(scripts.GetAt(0)->m_identifier, scripts.GetAt(1)->m_identifier);

    // Defaults go only into an empty collection.
    scripts.AddDefaults();
    // Three and not six: the second call finds scripts in place and adds nothing.
    EXPECT_EQ(scripts.GetCount(), 3);
    // Saving writes them; the writer's independent reader agrees.
    ASSERT_TRUE(scripts.Save());
    // The identifiers are not fixed texts, so the expected listing is put together from the one
    // held in memory. That the step lines follow directly also checks that no other step slips in
    // between.
    const std::string listing = qm::test::ListCaptureScriptsFile(ScriptsPath());
    EXPECT_NE(listing.find("script=" + std::string(scripts.GetAt(2)->m_identifier.GetString()) +
                           "|PX, DX and XC Exam|Take a PX, then a DX followed by an intra-oral camera series\n"
                           "step=PX||\nstep=DX||\nstep=XC||\ntrailing=0"),
              std::string::npos)
        << listing;
    // The name has no dot before the suffix, "CaptureScripts.DATtemp". No such file may be left
    // once Save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(ScriptsPath().string() + "temp"));
}

TEST(CaptureScriptsFile, WriterFixturesReadAsTheLayoutSays)
{
    // loaded is the result of Load and names is what the collection holds afterwards. The two are
    // independent: "truncated" returns FALSE and still leaves two scripts.
    const struct {
        const char* fixture;
        bool loaded;
        std::vector<std::string> names;
        const char* boxText;  // null: no box
    } cases[] = {
        {"sorted", true, {"A exam", "b exam", "c exam"}, nullptr},
        {"unsorted", true, {"A exam", "b exam", "c exam"}, nullptr},
        {"version0", true, {"A exam", "b exam"}, nullptr},
        {"no_scripts", true, {}, nullptr},
        {"version2", false, {}, "An unsupported version (version = 00000002) was detected in the specified file"},
        {"wrong_identifier", false, {}, "A invalid file type was specified"},
        {"header_only", false, {}, ""},
        // Damaged records end reading silently; whole scripts stay, unsorted.
        {"truncated", false, {"A exam", "b exam"}, nullptr},
        {"long_text", false, {"A exam"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A new root for each case, so that neither the file nor the recorded boxes of one case
        // reach the next.
        qm::test::CaptureRoot root;
        qm::test::WriteCaptureScriptsCase(ScriptsPath(), c.fixture);
        CCaptureScripts scripts;
        // With three defaults in place, the cases that expect no names prove that Load empties the
        // collection even when it refuses the header.
        scripts.AddDefaults();  // whatever was there goes
        EXPECT_EQ(bool(scripts.Load()), c.loaded);
        EXPECT_EQ(Names(scripts), c.names);
        // This tells damage in the records from a refused header: both make Load return FALSE, but
        // a damaged record must not raise a box.
        if (c.boxText == nullptr) {
            EXPECT_TRUE(root.boxes.empty());
        } else {
            // ASSERT leaves the test on a wrong count, so the index below can't reach into an
            // empty list.
            ASSERT_EQ(root.boxes.size(), 1u);
            EXPECT_EQ(root.boxes[0].caption, "Unable To Read Capture Scripts");
            // rfind from position 0 can match only at the start, so this is a prefix test. The box
            // may go on after the expected text.
            EXPECT_EQ(root.boxes[0].text.rfind(c.boxText, 0), 0u) << root.boxes[0].text;
        }
    }
}

TEST(CaptureScriptsFile, ReadThenWrittenBackByteForByte)
{
    qm::test::CaptureRoot root;
    // The fixture is kept under a second path, because Save writes to ScriptsPath() and the
    // original bytes are needed for the comparison.
    const auto fixture = root.Root() / "fixture.DAT";
    qm::test::WriteCaptureScriptsCase(fixture, "sorted");
    std::filesystem::copy_file(fixture, ScriptsPath());
    CCaptureScripts scripts;
    ASSERT_TRUE(scripts.Load());
    const auto* c = scripts.GetAt(2);
    EXPECT_STREQ(c->m_identifier, "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    // The UTF-8 bytes of an accented e (C3 A9) and of a dash (E2 80 94) must come through
    // unchanged. The space after each sequence also ends the hex escape, which would otherwise
    // take in following hex digits.
    EXPECT_STREQ(c->m_description, "Caf\xC3\xA9 \xE2\x80\x94 three steps");
    ASSERT_EQ(c->GetStepCount(), 3);
    EXPECT_STREQ(c->GetStep(1)->m_progression, "Bitewings.Progression");
    EXPECT_STREQ(c->GetStep(2)->m_extension, "Camera.IXDLL");
    // With the copy gone, the bytes compared next can only come from Save.
    std::filesystem::remove(ScriptsPath());
    ASSERT_TRUE(scripts.Save());
    EXPECT_EQ(qm::test::FileText(ScriptsPath()), qm::test::FileText(fixture));

    // The b, A, c file comes back sorted; saved, it is the sorted file.
    qm::test::WriteCaptureScriptsCase(ScriptsPath(), "unsorted");
    // The collection still holds the three scripts of the first load. They must be replaced and
    // not added to, or the saved file would differ from the fixture.
    ASSERT_TRUE(scripts.Load());
    ASSERT_TRUE(scripts.Save());
    EXPECT_EQ(qm::test::FileText(ScriptsPath()), qm::test::FileText(fixture));
}

TEST(CaptureScriptsFile, ARefusedHeaderIsTriedAgainOnTheNextReload)
{
    qm::test::CaptureRoot root;
    qm::test::WriteCaptureScriptsCase(ScriptsPath(), "version2");
    CCaptureScripts scripts;
    // IsUnchanged reads the file itself when it has to. A refused file is not remembered as read,
    // so two calls give two attempts and two boxes.
    EXPECT_FALSE(scripts.IsUnchanged());
    EXPECT_FALSE(scripts.IsUnchanged());
    EXPECT_EQ(root.BoxesWithCaption("Unable To Read Capture Scripts"), 2);

    // A good file is read once and then left alone while it stays unchanged.
    qm::test::WriteCaptureScriptsCase(ScriptsPath(), "sorted");
    EXPECT_TRUE(scripts.IsUnchanged());
    // Emptying the collection by hand makes another read visible: it would bring the three scripts
    // back.
    scripts.RemoveAll();
    EXPECT_TRUE(scripts.IsUnchanged());
    EXPECT_EQ(scripts.GetCount(), 0);  // not read again
    // Both boxes date from the refused header; the good file added none.
    EXPECT_EQ(root.boxes.size(), 2u);
}

}  // namespace
}  // namespace script_file_test
