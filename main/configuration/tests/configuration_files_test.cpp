// Both configuration files against the independent python writer and reader
// of their layouts (tests/data/configuration_files.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "configuration_test_root.h"
#include "controls/teeth_selection_functions.h"
#include "platform/ui/message_box.h"
#include "utility/id_masker.h"
#include "utility/path_variables.h"

namespace {

using qm::test::ConfigurationRoot;

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

TEST(ConfigurationFiles, EmptyDataRootLoadsEveryDefaultAndSavesBothFiles)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.m_loadCounter, 1);
    const std::string databases = (root.Root() / "Databases").string();
    EXPECT_STREQ(store.m_imageDatabaseFolder.GetString(), databases.c_str());
    EXPECT_STREQ(store.m_fallBinFolder.GetString(), "%ProgramData%\\KRM\\Fallbin");
    EXPECT_EQ(std::string(OSPExpandPathVariables(store.m_fallBinFolder).GetString()),
              (root.Root() / "xdg" / "KRM" / "Fallbin").string());
    // First use: the shared defaults decide the modality choices.
    EXPECT_EQ(store.m_worklistModalityChoice, 3);
    EXPECT_EQ(store.m_queryModalityChoice, 1);
    EXPECT_STREQ(store.m_headerRight.GetString(), "Printed from '<COMPUTERNAME>' by '<USER>'");
    EXPECT_STREQ(store.m_headerFont.lfFaceName, "MS Shell Dlg");

    ASSERT_TRUE(store.Save());
    const std::string name = store.GetConfigurationName().GetString();
    EXPECT_TRUE(std::filesystem::exists(root.Configs() / (name + "_Configuration.CFG")));
    EXPECT_TRUE(std::filesystem::exists(root.Configs() / "Configuration.PUBCFG"));
    for (const auto& entry : std::filesystem::directory_iterator(root.Configs()))
        EXPECT_EQ(entry.path().filename().string().find("TEMP"), std::string::npos) << entry.path();

    // What was saved is every default, the load's fix-ups included.
    const auto computer = root.Python("check", "computer", root.ComputerFile(),
                                      "{\"expect\": {\"1\": 1, \"2\": " + Quoted(databases) +
                                          ", \"110\": 3, \"111\": 1, \"112\": 1}}");
    EXPECT_EQ(computer.exitCode, 0) << computer.output;
    const auto shared = root.Python("check", "shared", root.SharedFile(), "{}");
    EXPECT_EQ(shared.exitCode, 0) << shared.output;
}

// Every field holds a value of its own; whatever the store reads it writes
// back in the same place, the blocks after fields 96, 136 and 252 included.
TEST(ConfigurationFiles, EveryFieldRoundTripsThroughTheStore)
{
    ConfigurationRoot root;
    std::filesystem::create_directories(root.Configs());
    ASSERT_EQ(root.Python("make", "computer", root.ComputerFile(), "{\"distinct\": true}").exitCode, 0);
    ASSERT_EQ(root.Python("make", "shared", root.SharedFile(), "{\"distinct\": true}").exitCode, 0);

    CProgramConfiguration store;
    ASSERT_TRUE(store.ReadComputerConfiguration(root.ComputerFile().c_str(), FALSE));
    ASSERT_TRUE(store.ReadSharedConfiguration());
    EXPECT_EQ(store.m_loadCounter, 1002);
    EXPECT_EQ(store.m_stationType, 1024);
    EXPECT_EQ(store.m_printInformationMask, (int64_t{1} << 40) + 32);
    EXPECT_DOUBLE_EQ(store.m_lastCleanUpTime, 231.25);
    EXPECT_STREQ(store.m_languageFile.GetString(), "text 188");
    ASSERT_EQ(store.m_toothProgressions.GetCount(), 2);
    EXPECT_STREQ(store.m_toothProgressions.GetAt(1).GetString(), "progression b");
    EXPECT_EQ(store.m_defaultTeethSelection.species, 0xB7B6B5B4u);  // its bytes count up from 176
    EXPECT_EQ(OIPGetDefaultSpotRadius(), 1138);
    EXPECT_TRUE(listLowerTeethReversed);
    EXPECT_EQ(store.m_dicomPrintRenderSize[1], 2033);
    EXPECT_EQ(store.m_ctCompression, 1133);
    EXPECT_EQ(store.m_queryIdRequirements.lengthRule, 0x33323130);

    ASSERT_TRUE(store.WriteComputerConfiguration());
    ASSERT_TRUE(store.WriteSharedConfiguration());
    const auto computer =
        root.Python("check", "computer", root.ComputerFile(), "{\"distinct\": true, \"expect\": {\"1\": 1002}}");
    EXPECT_EQ(computer.exitCode, 0) << computer.output;
    const auto shared = root.Python("check", "shared", root.SharedFile(), "{\"distinct\": true}");
    EXPECT_EQ(shared.exitCode, 0) << shared.output;
}

// The mixed-modality block after field 252, while no map is installed: kept
// by its layout, and an unreadable one becomes the three built-in rows after
// whatever rows were read before the damage.
TEST(ConfigurationFiles, TheMixedModalityBlockIsKeptOrGetsItsBuiltInRows)
{
    struct BlockCase {
        const char* name;
        const char* hex;
        const char* expected;
    };
    // Version, row count; each row its modality count, modalities and layout
    // file ("CT" and "CT.PIL" here).
    const BlockCase cases[] = {
        {"version 0", "00000000" "01000000" "01000000" "02000000" "4354" "06000000" "43542e50494c",
         "[[[\"CT\"], \"CT.PIL\"]]"},
        {"version 2", "02000000" "00000000",
         "[[[\"DX\", \"ES\", \"PX\", \"XC\"], \"Study DX PX XC and ES.PIL\"], "
         "[[\"DX\", \"PX\", \"XC\"], \"Study DX PX XC.PIL\"], [[\"IO\", \"XC\"], \"Study IO and XC.PIL\"]]"},
        {"second row cut", "01000000" "02000000" "01000000" "02000000" "4354" "06000000" "43542e50494c" "05000000",
         "[[[\"CT\"], \"CT.PIL\"], [[\"DX\", \"ES\", \"PX\", \"XC\"], \"Study DX PX XC and ES.PIL\"], "
         "[[\"DX\", \"PX\", \"XC\"], \"Study DX PX XC.PIL\"], [[\"IO\", \"XC\"], \"Study IO and XC.PIL\"]]"},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationRoot root;
        std::filesystem::create_directories(root.Configs());
        // The block is the file's end: a damaged one leaves nothing after it to misread.
        ASSERT_EQ(root.Python("make", "computer", root.ComputerFile(),
                              std::string("{\"cut_after\": 252, \"mixed_hex\": \"") + c.hex + "\"}")
                      .exitCode,
                  0);
        CProgramConfiguration store;
        ASSERT_TRUE(store.ReadComputerConfiguration(root.ComputerFile().c_str(), FALSE));
        ASSERT_TRUE(store.WriteComputerConfiguration());
        const auto check = root.Python("check", "computer", root.ComputerFile(),
                                       "{\"expect\": {\"1\": 1, \"2\": " + Quoted((root.Root() / "Databases").string()) +
                                           "}, \"expect_mixed\": " + c.expected + "}");
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

struct FixtureCase {
    const char* name;
    const char* kind;
    const char* spec;
};

// Files the store must read as far as they go: what is missing or cannot be
// read takes its default, and reading goes on from where the file stands.
TEST(ConfigurationFiles, ShortAndDamagedFilesGiveDefaultsForWhatTheyLack)
{
    const FixtureCase cases[] = {
        {"empty", "computer", "{\"cut_after\": 0}"},
        {"cut after 100", "computer", "{\"distinct\": true, \"cut_after\": 100}"},
        // Field 2's length word says 65536; field 3 follows right after it.
        {"text of 65536", "computer", "{\"distinct\": true, \"replace\": {\"2\": \"00000100\"}}"},
        {"no fields 222 and 223", "computer", "{\"values\": {\"165\": 1}, \"cut_after\": 221}"},
        {"render size 999 and 3000", "shared", "{\"values\": {\"33\": [999, 3000]}}"},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationRoot root;
        std::filesystem::create_directories(root.Configs());
        const bool computer = std::string(c.kind) == "computer";
        const std::string path = computer ? root.ComputerFile() : root.SharedFile();
        if (std::string(c.name) == "empty")
            qm::test::WriteWhole(path, "");
        else
            ASSERT_EQ(root.Python("make", c.kind, path, c.spec).exitCode, 0);
        CProgramConfiguration store;
        ASSERT_TRUE(computer ? store.ReadComputerConfiguration(path.c_str(), FALSE) : store.ReadSharedConfiguration());
        const std::string name = c.name;
        if (name == "empty") {
            EXPECT_EQ(store.m_loadCounter, 1);
            EXPECT_EQ(store.m_worklistModalityChoice, -1);
            EXPECT_EQ(store.m_exportResizeWidth, 800);
            EXPECT_EQ(store.m_realTimeFilterSizeLimit, 2000);
        } else if (name == "cut after 100") {
            EXPECT_EQ(store.m_displayDataCorrection, 1100);
            EXPECT_EQ(store.m_toothProgressions.GetCount(), 2);
            EXPECT_EQ(store.m_worklistDefaultFocus, 0);
            EXPECT_EQ(store.m_printLayouts.GetCount(), 0);
            EXPECT_EQ(store.m_autoDisplayStudyCutoff, 10);
            // The next write is a whole file: read fields, then every default.
            ASSERT_TRUE(store.WriteComputerConfiguration());
            const auto check = root.Python("check", "computer", path,
                                           "{\"distinct\": true, \"distinct_until\": 100, \"expect\": {\"1\": 1002}}");
            EXPECT_EQ(check.exitCode, 0) << check.output;
        } else if (name == "text of 65536") {
            EXPECT_STREQ(store.m_imageDatabaseFolder.GetString(), (root.Root() / "Databases").c_str());
            EXPECT_EQ(store.m_allowToolTips, 1004);
            EXPECT_EQ(store.m_autoDisableMissingExtensions, 1254);
        } else if (name == "no fields 222 and 223") {
            EXPECT_EQ(store.m_bridgedDataEntryOnly, 1);
            EXPECT_EQ(store.m_preventManualEntryCapture, 1);
            EXPECT_EQ(store.m_preventManualEntryView, 1);
            EXPECT_EQ(store.m_exportChoice, -1);
        } else if (name == "render size 999 and 3000") {
            EXPECT_EQ(store.m_dicomPrintRenderSize[0], 2500);
            EXPECT_EQ(store.m_dicomPrintRenderSize[1], 2500);
        }
    }
}

// A file this release wrote, cut short inside its last field (a disk that
// filled, a copy that stopped), lost its seal as well: it is damaged, not a
// shorter file of an earlier release, so none of its values is taken. A cut
// where a field ends still reads as an earlier release's file (above).
TEST(ConfigurationFiles, ASealedFileCutInsideAFieldIsDamaged)
{
    for (const bool computer : {true, false}) {
        SCOPED_TRACE(computer ? "computer" : "shared");
        ConfigurationRoot root;
        std::filesystem::create_directories(root.Configs());
        ASSERT_TRUE(CProgramConfiguration().Load());
        const std::string path = computer ? root.ComputerFile() : root.SharedFile();
        {
            CProgramConfiguration store;
            if (computer)
                store.m_allowToolTips = 1;
            else
                store.m_requireLogin = 1;
            ASSERT_TRUE(computer ? store.WriteComputerConfiguration() : store.WriteSharedConfiguration());
        }
        const std::string whole = qm::test::ReadWhole(path);
        ASSERT_GT(whole.size(), 9u);
        // The seal and one byte of the last field gone.
        qm::test::WriteWhole(path, whole.substr(0, whole.size() - 9));
        std::vector<std::string> boxes;
        qm::platform::ui::SetMessageBoxHook([&boxes](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return IDOK;
        });
        CProgramConfiguration store;
        store.m_allowToolTips = 0;
        store.m_requireLogin = 0;
        ASSERT_TRUE(computer ? store.ReadComputerConfiguration(path.c_str(), TRUE) : store.ReadSharedConfiguration());
        qm::platform::ui::SetMessageBoxHook(nullptr);
        EXPECT_EQ(computer ? store.m_allowToolTips : store.m_requireLogin, 0) << "a value of the cut file was taken";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Damaged Configuration File");
        EXPECT_TRUE(std::filesystem::exists(path + "DAMAGED"));
    }
}

// Field 110 still at -1 takes the shared default at load; a chosen 0 stays.
TEST(ConfigurationFiles, FirstUseTakesTheSharedModalityDefaults)
{
    for (int stored : {-1, 0}) {
        SCOPED_TRACE(stored);
        ConfigurationRoot root;
        std::filesystem::create_directories(root.Configs());
        ASSERT_EQ(root.Python("make", "computer", root.ComputerFile(),
                              "{\"values\": {\"110\": " + std::to_string(stored) + ", \"36\": \"Dr. Gray\"}}")
                      .exitCode,
                  0);
        ASSERT_EQ(root.Python("make", "shared", root.SharedFile(),
                              "{\"values\": {\"16\": 2, \"28\": [\"IO\", \"PX\"]}}")
                      .exitCode,
                  0);
        CProgramConfiguration store;
        ASSERT_TRUE(store.Load());
        EXPECT_EQ(store.m_worklistModalityChoice, stored == -1 ? 2 : 0);
        EXPECT_EQ(store.m_worklistModalities.GetSize(), stored == -1 ? 2 : 0);
        // The legacy signature moved into the empty shared list.
        ASSERT_EQ(store.m_printSignatures.GetSize(), 1);
        EXPECT_STREQ(store.m_printSignatures[0].GetString(), "Dr. Gray");
        EXPECT_TRUE(store.m_legacySignatureText.IsEmpty());
    }
}

// The masker takes the shared settings as the utility keeps them sane.
TEST(ConfigurationFiles, SharedMaskSettingsReachTheMasker)
{
    ConfigurationRoot root;
    std::filesystem::create_directories(root.Configs());
    ASSERT_EQ(root.Python("make", "shared", root.SharedFile(), "{\"values\": {\"2\": 1, \"3\": 7, \"4\": 12}}").exitCode,
              0);
    CProgramConfiguration store;
    ASSERT_TRUE(store.ReadSharedConfiguration());
    EXPECT_TRUE(OSPGetIDMasker().IsEnabled());
    EXPECT_EQ(OSPGetIDMasker().GetMaskChar(), '*');
    EXPECT_EQ(OSPGetIDMasker().GetVisibleDigits(), 9);
}

// A start screen file in the program folder fills an empty field 82.
TEST(ConfigurationFiles, MissingSharedFileFindsTheStartScreen)
{
    ConfigurationRoot root;
    qm::test::WriteWhole(root.Bin() / "HelskStartup.HTM", "<html></html>");
    CProgramConfiguration store;
    ASSERT_TRUE(store.ReadSharedConfiguration());
    EXPECT_EQ(std::string(store.m_htmlStartScreenFile.GetString()), (root.Bin() / "HelskStartup.HTM").string());
    qm::test::WriteWhole(root.Bin() / "Startup.HTM", "<html></html>");
    store.m_htmlStartScreenFile.Empty();
    ASSERT_TRUE(store.ReadSharedConfiguration());
    EXPECT_EQ(std::string(store.m_htmlStartScreenFile.GetString()), (root.Bin() / "Startup.HTM").string());
}

}  // namespace

// A file damaged after the program wrote it: one byte changed, here exactly
// the one that switches a setting (a start permission of the shared file,
// the tooltips of the per-computer one). The damage is reported with the
// file's name, the file is kept beside as it was found, and none of its
// values is taken; the files the program writes read back whole with the
// independent reader.
TEST(ConfigurationFiles, ADamagedFileIsReportedAndNoneOfItsValuesIsTaken)
{
    struct Case {
        const char* kind;
        std::function<void(CProgramConfiguration&, int)> set;
        std::function<int(const CProgramConfiguration&)> get;
    } cases[] = {
        {"shared", [](CProgramConfiguration& c, int v) { c.m_requireLogin = v; },
         [](const CProgramConfiguration& c) { return c.m_requireLogin; }},
        {"computer", [](CProgramConfiguration& c, int v) { c.m_allowToolTips = v; },
         [](const CProgramConfiguration& c) { return c.m_allowToolTips; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ConfigurationRoot root;
        std::filesystem::create_directories(root.Configs());
        const bool computer = std::string(c.kind) == "computer";
        const std::string path = computer ? root.ComputerFile() : root.SharedFile();
        // A first load puts every default in place, the modality block's rows included.
        ASSERT_TRUE(CProgramConfiguration().Load());
        auto written = [&](int value) {
            CProgramConfiguration store;
            c.set(store, value);
            EXPECT_TRUE(computer ? store.WriteComputerConfiguration() : store.WriteSharedConfiguration());
            return qm::test::ReadWhole(path);
        };
        const std::string on = written(1);
        const std::string off = written(0);
        const auto check = root.Python("check", c.kind, path, computer ? "{\"expect\": {\"4\": 0}}" : "{}");
        EXPECT_EQ(check.exitCode, 0) << check.output;
        ASSERT_EQ(on.size(), off.size());
        std::string damaged = off;
        size_t changed = 0;
        for (size_t i = 0; i + 8 < on.size(); ++i)
            if (on[i] != off[i]) {
                damaged[i] = on[i];
                ++changed;
            }
        ASSERT_EQ(changed, 1u);
        qm::test::WriteWhole(path, damaged);

        std::vector<std::string> boxes;
        qm::platform::ui::SetMessageBoxHook([&boxes, computer](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            // QM_CONFIGURATION_DOC_DIR=docs writes the warning's picture there.
            if (const char* docs = std::getenv("QM_CONFIGURATION_DOC_DIR"); docs && computer) {
                EXPECT_TRUE(qm::platform::ui::RenderMessageBoxToPng(request.text.c_str(), request.caption.c_str(),
                                                                    request.type,
                                                                    std::string(docs) + "/damaged-configuration-file.png"));
            }
            return IDOK;
        });
        CProgramConfiguration store;
        c.set(store, 0);
        ASSERT_TRUE(computer ? store.ReadComputerConfiguration(path.c_str(), TRUE) : store.ReadSharedConfiguration());
        qm::platform::ui::SetMessageBoxHook(nullptr);
        EXPECT_EQ(c.get(store), 0) << "a value of the damaged file was taken";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Damaged Configuration File: The configuration file '" + path + "' is damaged", 0), 0u)
            << boxes[0];
        const std::string kept = path + "DAMAGED";
        EXPECT_NE(boxes[0].find("kept as '" + kept + "'"), std::string::npos) << boxes[0];
        EXPECT_EQ(qm::test::ReadWhole(kept), damaged);
    }
}
