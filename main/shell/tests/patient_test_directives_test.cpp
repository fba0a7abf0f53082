// The TEST command over a directives file written by Python's configparser
// and a real patients database: the results log names each conflict.
#include "shell/patient_test_directives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "patients_fixture.h"
#include "platform/ui/message_box.h"
#include "recording_main_dialog.h"
#include "shell/application_command_line.h"
#include "testsupport/peer.h"
#include "utility/folders_names.h"

namespace {

namespace fs = std::filesystem;

// Runs the TEST command with its results log in a scratch folder. SetUp points TMPDIR at that
// folder and catches message boxes, and TearDown undoes both, so a test reads the log with Results
// and the box texts from boxes.
class TestDirectives : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TMPDIR", temp.path().c_str(), 1);
        // The folder paths are cached, so without this the command could still use the temporary
        // folder read before TMPDIR changed.
        OSPClearFolderCache();
        // Answers each box with IDOK and keeps its text, so no box waits for a user. The handler
        // refers to this fixture and therefore has to be removed in TearDown.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        // The configuration is shared by the whole program, so both settings are fixed here and do
        // not depend on what an earlier test left.
        theConfiguration.m_stripIdPunctuation = 0;
        theConfiguration.m_requireLogin = 0;
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        environment.reset();  // TMPDIR back, then the folders read again
        OSPClearFolderCache();
    }
    // Reads the whole log at the time of the call. If the file does not exist the result is an
    // empty string.
    std::string Results() const
    {
        std::ifstream in(temp / kTestResultsFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Created before SetUp changes TMPDIR, so it holds the original value. It is optional so that
    // TearDown can restore the variable at a chosen moment, before the cache is cleared, and not
    // just when the fixture is destroyed.
    std::optional<qm::test::SavedEnvironment> environment{std::in_place, std::initializer_list<const char*>{"TMPDIR"}};
    qm::test::TempFolder temp{"qm-directives"};
    std::vector<std::string> boxes;
};

TEST_F(TestDirectives, ConfigParserFileAgainstPatients)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import configparser' >/dev/null 2>&1") == 0, "python3");
    qm::test::PatientsFixture patients;
    // The first check equals the first row, since 19700101 is day 25569. The swapped check enters
    // NEW with the other ID OLD, the reverse of the third row.
    patients.Add({{"12", "SMITH^JOHN", 25569.0, "M", "OLD7"},
                  {"12", "JONES^MARY", 25569.0, "F"},
                  {"OLD", "DOE^JANE", 25569.0, "F", "NEW"}});
    const fs::path ini = temp / "directives.ini";
    // Setting optionxform to str keeps the capitals of the keys, which configparser would
    // otherwise turn into lower case. An entry is name, ID, other IDs, birth date and sex, divided
    // by "::".
    const std::string script =
        "import configparser, sys\n"
        "c = configparser.ConfigParser()\n"
        "c.optionxform = str\n"
        "c['Patient'] = {'Check': 'SMITH, JOHN::12::::19700101::M',\n"
        "                'Check7': 'WILLIAMS, ANN::12::::19700101::F',\n"
        "                'Check249': '::::',\n"
        "                'Check250': 'NEVER, READ::1',\n"
        "                'CheckWithIDSwap3': 'DOE, JANE::NEW::OLD::19700101::F'}\n"
        "with open(sys.argv[1], 'w') as f:\n"
        "    c.write(f)\n";
    // The stream is a temporary, so the script is written out and closed before Python is started
    // on the next line.
    std::ofstream(temp / "write.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + (temp / "write.py").string() + " " + ini.string()).c_str()), 0);

    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    ASSERT_TRUE(commandLine.Dispatch("TEST", ini.string().c_str()));
    const std::string log = Results();
    auto has = [&](const std::string& text) { return log.find(text) != std::string::npos; };
    EXPECT_TRUE(has("Testing INI File: " + ini.string())) << log;
    EXPECT_TRUE(has("Check Patient: 'SMITH, JOHN::12::::19700101::M'")) << log;
    EXPECT_TRUE(has("Exact match found")) << log;
    EXPECT_TRUE(has("Check Patient: 'WILLIAMS, ANN::12::::19700101::F'")) << log;
    EXPECT_TRUE(has("Conflict Found: The patient IDs match")) << log;
    EXPECT_TRUE(has("SS: 12")) << log;
    EXPECT_TRUE(has("Unable to parse patient information")) << log;
    // Check250 is in the file but is not read, while Check249 above it is: its empty fields give
    // the parse message.
    EXPECT_FALSE(has("NEVER")) << log;
    // The swapped entry is reported three times, as a match of one ID, as a changed ID and as
    // swapped IDs.
    EXPECT_TRUE(has("Conflict Found: One of the patient IDs match")) << log;
    EXPECT_TRUE(has("Conflict Found: The patient is the same except the ID has changed")) << log;
    EXPECT_TRUE(has("Conflict Found: The patient is the same except the ID numbers are swapped")) << log;
    // The order of the file: the plain checks before those with swapped IDs.
    EXPECT_LT(log.find("WILLIAMS"), log.find("DOE, JANE")) << log;
    // The closing message is the single box; the entry that could not be parsed is reported in the
    // log alone.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Test Directives Completed"}));
}

TEST_F(TestDirectives, MissingFileIsLoggedAndAPlantedLinkIsNotFollowed)
{
    const fs::path victim = temp / "victim.txt";
    std::ofstream(victim) << "keep me";
    // The link has to be in place before the command runs, so that the log's name already leads to
    // another file.
    fs::create_symlink(victim, temp / kTestResultsFileName);
    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    // The command name is accepted in lower case, and a missing directives file still counts as a
    // handled command.
    EXPECT_TRUE(commandLine.Dispatch("test", (temp / "missing.ini").string().c_str()));
    // The command must put a file of its own in place of the link; writing through it would have
    // changed victim.txt.
    EXPECT_FALSE(fs::is_symlink(temp / kTestResultsFileName));
    EXPECT_NE(Results().find("File does not exist!"), std::string::npos) << Results();
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
