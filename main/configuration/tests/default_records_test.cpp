// The default configuration records, on the program's store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "configuration/default_records.h"
#include "configuration/program_configuration.h"
#include "configuration_test_root.h"

namespace {

using qm::test::ConfigurationRoot;
using qm::test::ReadWhole;
using qm::test::WriteWhole;

// The ConfigurationRoot is new for each test, while theConfiguration is one object for the whole
// process, so SetUp prepares it again every time and tests clean up what they leave locked or
// blocked.
class DefaultRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        theConfiguration.PreInitialize(FALSE);
        std::filesystem::create_directories(root.Configs());
    }
    std::filesystem::path Record() const { return root.Configs() / "PRIVATEConfigDefaults.DATA"; }
    std::filesystem::path Switches() const { return root.Configs() / "IXDLLConfigDefaults.DATA"; }
    // The path comes from the store because the file name starts with the configuration name.
    std::filesystem::path OwnSwitches() const
    {
        return theConfiguration.GetCaptureSwitchFilePath().GetString();
    }
    // Makes a target unwritable: a read-only folder, or for root (whom
    // permissions do not stop) a folder standing where the file must go.
    void BlockTarget(const std::filesystem::path& target)
    {
        // The folder gets a child so that it is not empty: a file cannot be copied over it, and a
        // plain remove would not clear it away either.
        if (geteuid() == 0)
            std::filesystem::create_directories(target / "blocker");
        else
            chmod(root.Configs().c_str(), 0555);
    }
    // Gives the folder its write permission back, without which its files could not be deleted.
    // CopyFailuresAreReported also calls this midway; running it twice does no harm.
    void TearDown() override { chmod(root.Configs().c_str(), 0755); }

    ConfigurationRoot root;
};

TEST_F(DefaultRecords, NothingWorksBeforeThePreInitialisation)
{
    WriteWhole(Record(), "record");
    // This needs a process of its own, since SetUp has already pre-initialised the store in this
    // one. The record exists, so a refusal cannot be put down to a missing file.
    const auto result = qm::test::RunCommand({CONFIGURATION_TEST_CHILD, "records-unprepared"});
    EXPECT_EQ(result.output, "0 1 0 0\n");
}

TEST_F(DefaultRecords, FirstRunAsksAndTakesTheRecord)
{
    // IDNO has to come first: IDYES creates the per-computer file, and after that the question
    // would not be asked again.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        WriteWhole(Record(), "the default configuration");
        root.answer = answer;
        root.boxes.clear();
        EXPECT_EQ(UseDefaultConfigurationOnFirstRun(), answer == IDYES);
        ASSERT_EQ(root.boxes.size(), 1u);
        EXPECT_EQ(root.boxes[0].caption, "Assign The Default Configuration?");
        EXPECT_EQ(std::filesystem::exists(root.ComputerFile()), answer == IDYES);
    }
    EXPECT_EQ(ReadWhole(root.ComputerFile()), "the default configuration");
    // The switch defaults did not exist: nothing else was copied.
    EXPECT_FALSE(std::filesystem::exists(OwnSwitches()));

    // With its own file a workstation is never asked again.
    WriteWhole(Record(), "a newer default");
    root.boxes.clear();
    EXPECT_TRUE(UseDefaultConfigurationOnFirstRun());
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(ReadWhole(root.ComputerFile()), "the default configuration");
}

TEST_F(DefaultRecords, SiteDefaultsCanSkipTheQuestion)
{
    WriteWhole(root.Bin() / "ConfigurationDefaults.INI", "[CONFIGURATION]\nUSEDEFAULTSNOPROMPT=Yes\n");
    WriteWhole(Record(), "record");
    WriteWhole(Switches(), "switches");
    EXPECT_TRUE(UseDefaultConfigurationOnFirstRun());
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(ReadWhole(root.ComputerFile()), "record");
    EXPECT_EQ(ReadWhole(OwnSwitches()), "switches");
}

TEST_F(DefaultRecords, SettingTwiceAsksBeforeOverwriting)
{
    ASSERT_TRUE(theConfiguration.Load());
    theConfiguration.m_exportFileNameBase = "first";
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    EXPECT_TRUE(SetDefaultConfiguration());
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_TRUE(theConfiguration.IsComputerFileLocked());
    const std::string first = ReadWhole(Record());
    EXPECT_EQ(first, ReadWhole(root.ComputerFile()));

    // A new name base makes the per-computer file differ from the record, so a refused overwrite
    // and an accepted one can be told apart.
    theConfiguration.m_exportFileNameBase = "second";
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    root.answer = IDNO;
    EXPECT_FALSE(SetDefaultConfiguration());
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0].caption, "A Default Configuration Has Already Been Set");
    EXPECT_EQ(ReadWhole(Record()), first);
    root.answer = IDYES;
    EXPECT_TRUE(SetDefaultConfiguration());
    EXPECT_EQ(ReadWhole(Record()), ReadWhole(root.ComputerFile()));

    // Assigning reads the record into the store and writes it as our own.
    theConfiguration.m_exportFileNameBase = "changed";
    // "changed" exists only in memory and the record was last set from "second", so getting
    // "second" back proves that the value came from the record.
    EXPECT_TRUE(AssignDefaultConfiguration());
    EXPECT_STREQ(theConfiguration.m_exportFileNameBase.GetString(), "second");
}

TEST_F(DefaultRecords, CopyFailuresAreReported)
{
    ASSERT_TRUE(theConfiguration.Load());
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    BlockTarget(Record());
    EXPECT_FALSE(SetDefaultConfiguration());
    ASSERT_FALSE(root.boxes.empty());
    EXPECT_EQ(root.boxes.back().caption, "Unable To Set The Default Configuration");
    // Write permission must be back before the folder can be emptied, and the store lets go of its
    // lock before the locked file is deleted.
    TearDown();
    theConfiguration.UnlockComputerFile();
    std::filesystem::remove_all(root.Configs());

    std::filesystem::create_directories(root.Configs());
    WriteWhole(Record(), "record");
    WriteWhole(Switches(), "switches");
    WriteWhole(root.Bin() / "ConfigurationDefaults.INI", "[CONFIGURATION]\nUSEDEFAULTSNOPROMPT=1\n");
    // For an ordinary user the whole folder is now read-only, so the configuration copy fails
    // first. For root only the switch file's place is taken, so that copy succeeds and the switch
    // copy fails; hence the two expected texts below.
    BlockTarget(OwnSwitches());
    root.boxes.clear();
    EXPECT_FALSE(UseDefaultConfigurationOnFirstRun());
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0].caption, "Use Default Configuration");
    EXPECT_NE(root.boxes[0].text.find(geteuid() == 0 ? "IXDLL defaults" : "Configuration defaults"),
              std::string::npos);
}

}  // namespace
