// The store's folders, list paths, folder checks and the settings it answers.
#include <gtest/gtest.h>

#include "configuration/apply_hooks.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "configuration_test_root.h"
#include "platform/crt_file.h"
#include "utility/network_adapters.h"
#include "utility/translator.h"

namespace {

using qm::test::ConfigurationRoot;
using qm::test::ReadWhole;
using qm::test::WriteWhole;

TEST(ProgramConfiguration, FoldersLieUnderTheDataRoot)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    EXPECT_EQ(std::string(store.GetBinFolder().GetString()), root.Bin().string());
    EXPECT_EQ(std::string(store.GetConfigsFolder().GetString()), root.Configs().string());
    EXPECT_TRUE(std::filesystem::is_directory(root.Configs()));
    EXPECT_EQ(std::string(store.GetLogsFolder().GetString()), (root.Root() / "Logs").string());
    EXPECT_EQ(std::string(store.GetDicomLogFileName().GetString()),
              std::string(store.GetConfigurationName().GetString()) + "_DICOM.LOG");
    EXPECT_EQ(std::string(store.GetCaptureSwitchFilePath().GetString()),
              (root.Configs() / (std::string(store.GetConfigurationName().GetString()) + "_IXDLLOnOff.CFG")).string());
    // "Labels" is appended straight to the per-computer file's path, with no separator, so the
    // labels file lies beside it.
    EXPECT_EQ(std::string(store.GetLabelDefaultsFilePath().GetString()), root.ComputerFile() + "Labels");
    // Before its own load the store answers from a temporary one.
    EXPECT_EQ(std::string(store.GetDatabaseFolder(TRUE).GetString()), (root.Root() / "Databases").string());
    // The folder question above was answered without marking this store as loaded, so a later Load
    // still has its work to do.
    EXPECT_FALSE(store.IsComputerFileLoaded());
}

TEST(ProgramConfiguration, LogsFallBackToTheRootWhenTheyCannotBeMade)
{
    ConfigurationRoot root;
    // A plain file under the folder's name makes the creation fail for every user, root included,
    // which a permission change would not.
    WriteWhole(root.Root() / "Logs", "a file where the folder should be");
    CProgramConfiguration store;
    EXPECT_EQ(std::string(store.GetLogsFolder().GetString()), root.Root().string());
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0].caption, "Read/Write Permission Error");
}

TEST(ProgramConfiguration, ServerListsMoveToTheirCurrentNames)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    // The two lists cover both cases. The servers exist only under the old name, so asking for the
    // path must bring their content to the V16 name. The printers exist under both names, and
    // there the current file must win over the old one.
    store.m_supplementalDatabaseFolder = (root.Root() / "Shared").c_str();
    WriteWhole(root.Root() / "Shared" / "DICOMServers.DAT", "old servers");
    WriteWhole(root.Root() / "Shared" / "DICOMPrintServers.DAT", "old printers");
    WriteWhole(root.Root() / "Shared" / "DICOMPrintServersV16.DAT", "current printers");
    EXPECT_EQ(std::string(store.GetDicomServersFilePath().GetString()),
              (root.Root() / "Shared" / "DICOMServersV16.DAT").string());
    EXPECT_EQ(ReadWhole(root.Root() / "Shared" / "DICOMServersV16.DAT"), "old servers");
    // Called for its effect on the files; the returned path is not needed.
    store.GetDicomPrintServersFilePath();
    EXPECT_EQ(ReadWhole(root.Root() / "Shared" / "DICOMPrintServersV16.DAT"), "current printers");
    EXPECT_TRUE(store.IsSupplementalFolder((root.Root() / "SHARED").c_str()));  // letter case aside
    // The parent of the supplemental folder does not count as the supplemental folder.
    EXPECT_FALSE(store.IsSupplementalFolder(root.Root().c_str()));
}

TEST(ProgramConfiguration, MissingTeethDefinitionsAreReported)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    // The path is returned even though the file is missing; the message box is the only sign of
    // that.
    EXPECT_EQ(std::string(store.GetTeethDefinitionFilePath().GetString()),
              (root.Bin() / "OSP_TeethDefinition.TDF").string());
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0].caption, "File Missing!");
    WriteWhole(root.Bin() / "OSP_TeethDefinition.TDF", "outlines");
    store.GetTeethDefinitionFilePath();
    // The count stays at one: with the file in place the second call adds no box.
    EXPECT_EQ(root.boxes.size(), 1u);
}

// A folder that cannot be made is reported and handed to the set-up dialog
// until it works or the user cancels; a usable one loses its staging folders.
TEST(ProgramConfiguration, DatabaseFolderValidation)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    // Each staging folder holds a file, so the removal has to work on folders that are not empty.
    WriteWhole(root.Root() / "Databases" / "ToStoreStagingDir" / "queued.DIC", "x");
    WriteWhole(root.Root() / "Databases" / "FailedStoreStagingDir" / "failed.DIC", "x");
    EXPECT_TRUE(store.ValidateDatabaseFolders());
    EXPECT_FALSE(std::filesystem::exists(root.Root() / "Databases" / "ToStoreStagingDir"));
    EXPECT_FALSE(std::filesystem::exists(root.Root() / "Databases" / "FailedStoreStagingDir"));
    EXPECT_TRUE(root.boxes.empty());

    // Nothing can be created beneath a plain file, so this database path fails whatever the user's
    // permissions are.
    WriteWhole(root.Root() / "blocked", "a file");
    store.m_imageDatabaseFolder = (root.Root() / "blocked" / "Databases").c_str();
    EXPECT_FALSE(store.ValidateDatabaseFolders());  // no set-up dialog: Cancel
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0].caption, "Invalid Database Directory or Read/Write Permission Error");

    int shown = 0;
    // Stands in for the set-up dialog: it picks a usable folder and returns true, which makes the
    // validation try again. The bad path from above is still set, so exactly one showing is
    // expected.
    GetConfigurationApplyHooks().confirmDatabaseSetup = [&] {
        ++shown;
        store.m_imageDatabaseFolder = (root.Root() / "Chosen").c_str();
        return true;
    };
    EXPECT_TRUE(store.ValidateDatabaseFolders());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(std::filesystem::is_directory(root.Root() / "Chosen"));
    // The hook holds references to this test's locals and the hooks are shared by the process, so
    // it must be gone before the test returns.
    GetConfigurationApplyHooks() = CConfigurationApplyHooks();
}

// Auto-store needs both the setting on and no suppression, and each is switched off alone. The
// proxy is used for any server once enabled; with the restriction on, only for listed names.
TEST(ProgramConfiguration, AutoStoreAndProxyAnswers)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    EXPECT_TRUE(store.IsAutoStoreEnabled());
    store.SetAutoStoreSuppressed(TRUE);
    EXPECT_FALSE(store.IsAutoStoreEnabled());
    // Lifts the suppression first, so that the next FALSE can come only from the setting.
    store.SetAutoStoreSuppressed(FALSE);
    store.m_autoAddToStore = 0;
    EXPECT_FALSE(store.IsAutoStoreEnabled());

    EXPECT_FALSE(store.UseProxyForServer("PACS"));
    store.m_enableProxyRetrieval = 1;
    EXPECT_TRUE(store.UseProxyForServer("PACS"));
    store.m_restrictProxyServers = 1;
    store.m_proxyServers.Add("PACS");
    EXPECT_TRUE(store.UseProxyForServer("PACS"));
    // Server names in the proxy list are compared with their letter case, unlike the supplemental
    // folder's path.
    EXPECT_FALSE(store.UseProxyForServer("pacs"));
}

// The selected teeth: the record and the option, else the store's defaults.
TEST(ProgramConfiguration, SelectedTeethSettings)
{
    ConfigurationRoot root;
    std::filesystem::create_directories(root.Bin());
    // theTeethSelection takes its defaults from the program's store, not from a local one, so this
    // test has to change the shared object and put it back at the end.
    theConfiguration.m_defaultTeethSelection.adultTeeth = 0x30;
    theConfiguration.m_toothChartOption = 5;
    // No file exists yet: Load still succeeds and takes both values from the store.
    ASSERT_TRUE(theTeethSelection.Load());
    EXPECT_EQ(theTeethSelection.m_selection.adultTeeth, 0x30u);
    EXPECT_EQ(theTeethSelection.m_chartOption, 5);

    theTeethSelection.m_selection.deciduousTeeth = 7;
    theTeethSelection.m_chartOption = 2;
    EXPECT_TRUE(theTeethSelection.SaveIfChanged());
    const std::string bytes = ReadWhole(root.Bin() / "ConfigurationTEETHDEF.DAT");
    // The file is a 40-byte record followed by a 4-byte option. The deciduous teeth start at
    // offset 32 and the option at 40; 7 and 2 each fit in the first, lowest byte, so one byte is
    // enough to check.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[32], 7);
    EXPECT_EQ(bytes[40], 2);
    // Nothing changed: no write, the saved option comes back.
    std::filesystem::remove(root.Bin() / "ConfigurationTEETHDEF.DAT");
    // The file was deleted just before, so any write would show by bringing it back.
    EXPECT_EQ(theTeethSelection.SaveIfChanged(), 2);
    EXPECT_FALSE(std::filesystem::exists(root.Bin() / "ConfigurationTEETHDEF.DAT"));

    // A file with the record but no option takes the store's option.
    WriteWhole(root.Bin() / "ConfigurationTEETHDEF.DAT", bytes.substr(0, 40));
    ASSERT_TRUE(theTeethSelection.Load());
    EXPECT_EQ(theTeethSelection.m_selection.deciduousTeeth, 7u);
    EXPECT_EQ(theTeethSelection.m_chartOption, 5);
    // Later tests in this process use the same store, so the values set above must not stay
    // behind.
    theConfiguration.m_defaultTeethSelection = tagOSPTeethSelection();
    theConfiguration.m_toothChartOption = 1;
}

// A file that is there but held by another program keeps the settings in
// memory; it is not a missing file whose defaults would replace them.
TEST(ProgramConfiguration, AHeldFileIsNotReadAsDefaults)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    store.m_proxyPort = 4321;
    store.m_exportFileNameBase = "kept";
    ASSERT_TRUE(store.Save());
    // Opened with sharing denied for reading and writing, as another program would hold it.
    const int held = _sopen(root.SharedFile().c_str(), _O_RDWR | _O_BINARY, _SH_DENYRW);
    ASSERT_GE(held, 0);
    // The value in memory now differs from the 4321 on the disk, so the checks can tell a kept
    // setting (1) from one that was read (4321).
    store.m_proxyPort = 1;
    EXPECT_FALSE(store.ReadSharedConfiguration());
    EXPECT_EQ(store.m_proxyPort, 1);
    _close(held);
    // The same call succeeds once the file is released, so the hold alone caused the refusal.
    EXPECT_TRUE(store.ReadSharedConfiguration());
    EXPECT_EQ(store.m_proxyPort, 4321);
}

TEST(ProgramConfiguration, AReadForUseSetsThePrimaryAddress)
{
    ConfigurationRoot root;
    {
        // The writer has its own scope and is gone before the other stores open the file, because
        // a store keeps its file locked after saving.
        CProgramConfiguration writer;
        ASSERT_TRUE(writer.Load());
        writer.m_primaryNetworkAddress = "127.0.0.1";
        writer.m_primaryNetworkNumber = 104;
        ASSERT_TRUE(writer.WriteComputerConfiguration());
    }
    // The local address is shared by the process. Emptying it here rules out that something left
    // by the writer passes for the result below.
    OSPGetLocalAddressSpecification() = OSPAddressSpecification();
    CProgramConfiguration preview;
    // With FALSE the file is only read into this store and the process's address stays empty;
    // Load, further down, is the read that sets it.
    ASSERT_TRUE(preview.ReadComputerConfiguration(root.ComputerFile().c_str(), FALSE));
    EXPECT_TRUE(OSPGetLocalAddressSpecification().address.IsEmpty());
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    EXPECT_STREQ(OSPGetLocalAddressSpecification().address.GetString(), "127.0.0.1");
    EXPECT_EQ(OSPGetLocalAddressSpecification().port, 104);
    OSPGetLocalAddressSpecification() = OSPAddressSpecification();
}

TEST(ProgramConfiguration, LanguageIsPreloadedFromThePerComputerFile)
{
    ConfigurationRoot root;
    // The first line names the language; each later line holds a text and its translation, parted
    // by a tab.
    WriteWhole(root.Root() / "German.lng", "German\nHello\tHallo\n");
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    store.m_languageFile = (root.Root() / "German.lng").c_str();
    ASSERT_TRUE(store.WriteComputerConfiguration());
    // Takes no store: it has to find the language file through the per-computer file just written,
    // so the write must come first.
    PreloadLanguage();
    EXPECT_EQ(std::string(OSPGetTranslator().GetFilePath().GetString()), (root.Root() / "German.lng").string());
    // The translator is shared by the process; without the reset later tests would get German
    // texts.
    OSPGetTranslator().Reset();
}

}  // namespace
