/*
 * Runs COSPToothProgression::Read on binary files that a Python script writes into a temporary
 * folder before each test. One test walks through files that are accepted and checks the fields
 * and query methods afterwards; the other feeds in refused and cut-off files and checks the error
 * text. Both read into objects that already hold data, because a read has to replace or clear what
 * was there before. Failure texts come from the shared OSPLastError, so they are compared before
 * the next read can change it.
 */
#include "controls/tooth_progression.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace tooth_progression_test {

// Files made by an independent writer (Python's struct module).
class ProgressionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder path stands in single quotes for the shell. An exit status other than 0 does
        // not meet the requirement below, so the tests depend on a working python3.
        const std::string command = "python3 " + std::string(QM_TEST_DATA_DIR) + "/write_progressions.py '" +
                                    m_folder.path().string() + "' 2>/dev/null";
        QM_REQUIRE_PEER(std::system(command.c_str()) == 0, "python3");
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    std::string Invalid(const std::string& name) const
    {
        // The whole message is compared, so the two spaces after the first sentence and the quotes
        // around the full path count.
        return "An invalid progression file was detected.  The file could not be read: '" + Path(name) + "'";
    }
    // Checks the contents but not fileName; the label in what tells which file a failure belongs
    // to.
    static void ExpectEmpty(const COSPToothProgression& progression, const std::string& what)
    {
        EXPECT_TRUE(progression.entries.empty()) << what;
        EXPECT_STREQ(progression.name, "") << what;
        EXPECT_STREQ(progression.description, "") << what;
        EXPECT_EQ(progression.textAssociations.GetCount(), 0) << what;
    }
    qm::test::TempFolder m_folder{"qm-progressions"};
};

TEST_F(ProgressionFiles, ReadsEveryVersion)
{
    // One object serves all the reads below, so data left over from an earlier file would show up
    // in a later check.
    COSPToothProgression progression;
    ASSERT_TRUE(progression.Read(Path("v1.Progression").c_str())) << OSPLastError.GetString();
    EXPECT_STREQ(progression.fileName, Path("v1.Progression").c_str());
    EXPECT_STREQ(progression.name, "Version one");
    EXPECT_STREQ(progression.description, "Two\r\nlines");
    ASSERT_EQ(progression.entries.size(), 4u);
    // The reference points into the entries vector and must not be used once the next Read has
    // refilled it.
    const _OSPToothProgressionEntry& first = progression.entries[0];
    EXPECT_EQ(first.flags, 1u);
    EXPECT_EQ(first.action, 0u);
    EXPECT_EQ(first.teethSelection.size, 40u);
    EXPECT_EQ(first.teethSelection.adultFormat, 1u);
    EXPECT_EQ(first.teethSelection.adultTeeth, 0xFFu);
    EXPECT_EQ(first.teethSelection.deciduousFormat, 3u);
    // The bytes the reader does not use come through unchanged.
    EXPECT_EQ(first.reserved0, 0xA0A0A0A0u);
    EXPECT_EQ(first.reserved12, 0x0C0C0C0Cu);
    // The 44 bytes run from offset 60 to 103, the end of a 104-byte step, with values 7 to 50.
    for (int i = 0; i < 44; ++i)
        EXPECT_EQ(first.reserved60[i], 7 + i);
    EXPECT_EQ(progression.entries[2].sensorOrientation, 3u);
    EXPECT_EQ(progression.entries[2].teethSelection.deciduousTeeth, 3u);
    EXPECT_TRUE(progression.HasAdultTeeth());
    EXPECT_TRUE(progression.HasDeciduousTeeth());
    EXPECT_TRUE(progression.HasTeethPrompts());
    EXPECT_TRUE(progression.IsContinuousCapture());
    EXPECT_FALSE(progression.HasMultipleShotStep());
    EXPECT_EQ(progression.textAssociations.GetCount(), 0);
    progression.SetSpecies(3);
    for (const auto& entry : progression.entries)
        EXPECT_EQ(entry.teethSelection.species, 3u);

    ASSERT_TRUE(progression.Read(Path("v0.Progression").c_str()));
    EXPECT_STREQ(progression.name, "Version zero");
    EXPECT_EQ(progression.entries.size(), 2u);
    EXPECT_FALSE(progression.HasDeciduousTeeth());
    EXPECT_FALSE(progression.IsContinuousCapture());

    ASSERT_TRUE(progression.Read(Path("v1_trailing.Progression").c_str()));
    EXPECT_EQ(progression.entries.size(), 1u);

    ASSERT_TRUE(progression.Read(Path("v2_pairs.Progression").c_str()));
    ASSERT_EQ(progression.textAssociations.GetCount(), 2);  // the empty text is skipped
    EXPECT_EQ(progression.textAssociations.GetAt(0).key, 1u);
    EXPECT_STREQ(progression.textAssociations.GetAt(0).text, "first");
    // The key is 1099511627781, which needs more than 32 bits; a key cut to 32 bits would come
    // back as 5.
    EXPECT_EQ(progression.textAssociations.GetAt(1).key, (uint64_t{1} << 40) + 5);
    EXPECT_STREQ(progression.textAssociations.GetAt(1).text, "third");

    // Has to follow the file with two pairs, otherwise a count of 0 would not show that Read drops
    // old ones.
    ASSERT_TRUE(progression.Read(Path("v2_no_pairs.Progression").c_str()));
    EXPECT_EQ(progression.textAssociations.GetCount(), 0);  // the earlier pairs are gone
    EXPECT_STREQ(progression.description, "Four steps");

    // A file without steps is a successful read, unlike the refused files, although the object
    // ends up just as empty.
    ASSERT_TRUE(progression.Read(Path("v2_empty.Progression").c_str()));
    ExpectEmpty(progression, "no steps");
    EXPECT_FALSE(progression.HasAdultTeeth());

    ASSERT_TRUE(progression.Read(Path("multiple_shots.Progression").c_str()));
    EXPECT_TRUE(progression.HasTeethPrompts());
    EXPECT_TRUE(progression.HasMultipleShotStep());
    EXPECT_FALSE(progression.IsContinuousCapture());
    ASSERT_TRUE(progression.Read(Path("continuous.Progression").c_str()));
    EXPECT_TRUE(progression.HasContinuousShots());
    EXPECT_FALSE(progression.HasPromptedShots());

    // 65535 characters is the longest name accepted; the refusal test has a file with 65536.
    ASSERT_TRUE(progression.Read(Path("name_65535.Progression").c_str()));
    EXPECT_EQ(progression.name.GetLength(), 65535);
    // Set to a nonzero value first, so that the 0 afterwards is the work of Reset.
    progression.workingValue1 = 4;
    progression.Reset();
    EXPECT_EQ(progression.workingValue1, 0u);
    EXPECT_STREQ(progression.fileName, "");
}

TEST_F(ProgressionFiles, RefusesBrokenFilesAndLeavesNothingBehind)
{
    // The flag selects the expected message: version 3 has its own text, the others share the one
    // built by Invalid.
    const struct {
        const char* name;
        bool unsupported;
    } refused[] = {{"wrong_magic.Progression", false}, {"short.Progression", false},
                   {"name_65536.Progression", false},  {"negative_name.Progression", false},
                   {"v3.Progression", true}};
    for (const auto& file : refused) {
        COSPToothProgression progression;
        // Filling the object first makes ExpectEmpty meaningful: the failed read must clear the
        // steps and texts of the good one.
        ASSERT_TRUE(progression.Read(Path("v1.Progression").c_str()));
        EXPECT_FALSE(progression.Read(Path(file.name).c_str())) << file.name;
        ExpectEmpty(progression, file.name);
        if (file.unsupported)
            EXPECT_EQ(std::string(OSPLastError),
                      "An unsupported version 3 was detected in the progression file: '" + Path(file.name) + "'");
        else
            EXPECT_EQ(std::string(OSPLastError), Invalid(file.name)) << file.name;
    }

    // The list holds one length per cut file; a length of 10 would stand for cut_10.Progression.
    std::ifstream cuts(Path("cuts.txt"));
    int length = 0, count = 0;
    while (cuts >> length) {
        ++count;
        const std::string name = "cut_" + std::to_string(length) + ".Progression";
        COSPToothProgression progression;
        // Starts from the file with pairs, so a failed read has text associations to clear as
        // well.
        ASSERT_TRUE(progression.Read(Path("v2_pairs.Progression").c_str()));
        EXPECT_FALSE(progression.Read(Path(name).c_str())) << name;
        ExpectEmpty(progression, name);
        EXPECT_EQ(std::string(OSPLastError), Invalid(name));
    }
    // With a missing or empty list the loop would not run at all, and the test would pass without
    // reading a cut file.
    EXPECT_GT(count, 20);

    COSPToothProgression progression;
    EXPECT_FALSE(progression.Read(Path("absent.Progression").c_str()));
    EXPECT_EQ(std::string(OSPLastError),
              "Unable to open the tooth progression file: '" + Path("absent.Progression") + "'");
    // A null path is an ordinary failure that returns false.
    EXPECT_FALSE(progression.Read(nullptr));
}

}  // namespace tooth_progression_test
