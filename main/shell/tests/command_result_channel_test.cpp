// The result channel with a real outside caller: a Python client that
// creates the named event (a POSIX semaphore through ctypes), waits on it,
// and reads the result file by regular expression or struct layout.
#include "shell/command_result_channel.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "platform/ole_date_time.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "platform/process.h"
#include "recording_main_dialog.h"
#include "shell/application_command_line.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a freshly mounted database with four images of one patient and one of another,
// and talks to it through Call, which pairs one client process with one dispatched command. What
// the client saw comes back as JSON, what the command returned stays in lastReturn.
class ResultChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_searchOtherPatientIds = 0;
        theConfiguration.m_wildcardSupport = 0;
        ASSERT_TRUE(theImageDatabase.Mount(folder.path().c_str()));
        theConfiguration.m_primaryIdTakesPrecedence = 1;
        theConfiguration.m_stripIdPunctuation = 0;
        theConfiguration.m_prefixBridged = 0;
        theConfiguration.m_requireLogin = 0;
        // Dates are counted back from now, so a selection such as the last 60 days gives the same
        // images whenever the test runs.
        const DATE today = static_cast<DATE>(COleDateTime::GetCurrentTime());
        struct Row {
            const char *uid, *id, *name, *modality;
            // One bit per tooth, the lowest for the first: 0x3 marks the first two, 0x80002 the
            // second and the twentieth. 0x100000000 sets bit 32, just beyond what the file lists
            // and the record report.
            uint64_t teeth, deciduous;
            // Zero stands for an image without a date, which a file list shows as UNKNOWN.
            DATE taken;
        } rows[] = {
            {"1.5.1", "12", "SMITH^JOHN", "IO", 0x3, 0x0, today - 100},
            {"1.5.2", "12", "SMITH^JOHN", "IO", 0x1, 0x1, today - 2},
            {"1.5.3", "12", "SMITH^JOHN", "PX", 0x100000000ull, 0x0, today - 50},
            {"1.5.4", "12", "SMITH^JOHN", "PX", 0x0, 0x80002, 0},
            {"1.5.5", "99", "JONES^MARY", "IO", 0x1, 0x1, today},
        };
        for (const Row& row : rows) {
            // Zeroed first, so the fields not set below are empty rather than random.
            _KRMImageEntry entry{};
            // The five entries share one study and one series, so nothing but the patient data can
            // keep 1.5.5 out of the other patient's answers.
            KRMSetFieldText(entry.studyInstanceUid, "1.5");
            KRMSetFieldText(entry.seriesInstanceUid, "1.5.0");
            KRMSetFieldText(entry.sopInstanceUid, row.uid);
            KRMSetFieldText(entry.patientId, row.id);
            KRMSetFieldText(entry.patientName, row.name);
            KRMSetFieldText(entry.modality, row.modality);
            entry.permanentTeeth = row.teeth;
            entry.deciduousTeeth = row.deciduous;
            entry.acquisitionDateTime = row.taken;
            ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << row.uid;
            // Each entry's image file, which a file list names.
            fs::create_directories(folder.path() / "Images");
            // The content does not matter, since the lists depend on the file being there and do
            // not show what is in it.
            std::ofstream(folder.path() / "Images" / (std::string(row.uid) + ".DIC")) << "image";
        }
        // The blank and the slash are there on purpose: a POSIX semaphore name cannot hold a
        // further slash, so the program and the client must turn this text into the same valid
        // name. The process id keeps parallel runs apart.
        event = "QMTest Result/" + std::to_string(getpid());
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the database is closed while its
        // folder still exists.
        theImageDatabase.GetLocalImages().Close();
        theConfiguration.m_databaseAccessScheme = 1;
    }

    // Starts the client, runs the command once it waits, and returns what it read.
    QJsonObject Call(const char* command, const std::string& value, const char* mode)
    {
        // Both files are removed before the client starts. A leftover ready file would end the
        // wait below too early, and a leftover out.json could pass for the answer to this call.
        const fs::path ready = scratch / "ready", out = scratch / "out.json";
        fs::remove(ready);
        fs::remove(out);
        qm::platform::ChildProcess client;
        EXPECT_EQ(client.Start({"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/result_client.py", event,
                                result.string(), mode, ready.string(), out.string()}),
                  ERROR_SUCCESS);
        // The command must not go out until the client has made its event, or the signal would
        // find nobody waiting. The client reports this by creating the ready file, for which it
        // has 20 seconds.
        EXPECT_TRUE(qm::test::RunUntil([&] { return fs::exists(ready); }, 20000));
        lastReturn = commandLine.Dispatch(command, value.c_str());
        EXPECT_EQ(client.Wait(40000), WAIT_OBJECT_0);
        // Preset to a value other than zero, so that a failed query of the exit code cannot look
        // like success.
        DWORD code = 99;
        EXPECT_TRUE(client.GetExitCode(code));
        EXPECT_EQ(code, 0u);
        // Read after the client has ended, when the file is complete. A missing or broken file
        // gives an empty object, whose fields read as false, 0 or empty text.
        std::ifstream in(out);
        const std::string json((std::istreambuf_iterator<char>(in)), {});
        return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    }
    // Begins with the separator so that it can follow the patient data directly; a selection is
    // appended after it, as in ";LATEST".
    std::string Target() const { return ";" + event + ";" + result.string(); }

    qm::test::TempFolder folder{"qm-result-db"};
    qm::test::TempFolder scratch{"qm-result"};
    // Built from scratch, which therefore has to be declared above it. A test may point it
    // elsewhere, and both Target and the client then use the new path.
    fs::path result = scratch / "answer.txt";
    std::string event;
    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    BOOL lastReturn = FALSE;
};

std::vector<std::string> Uids(const QJsonObject& found)
{
    // The first field of a line is the image path. stem() cuts off just the last extension, so
    // 1.5.1.DIC becomes 1.5.1. The order is kept, so the comparisons check it too.
    std::vector<std::string> uids;
    for (const auto& line : found["lines"].toArray()) {
        const QString path = line.toArray()[0].toString();
        uids.push_back(fs::path(path.toStdString()).stem().string());
    }
    return uids;
}

// An entry whose image file is gone names no image: it is left out. An
// image database that is off-line answers so, which an empty answer (no
// images) could not say.
TEST_F(ResultChannelTest, AFileListLeavesOutGoneFilesAndSaysWhenTheDatabaseIsOffLine)
{
    // The shell returns zero when this Python can load ctypes, which the client needs to reach the
    // semaphore functions.
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c \"import ctypes\" >/dev/null 2>&1") == 0, "python3");
    // The file goes while its database entry stays, so the entry is still found but has no image
    // to name.
    fs::remove(folder.path() / "Images" / "1.5.3.DIC");
    QJsonObject found = Call("PFL", "SMITH, JOHN::12" + Target(), "lines");
    EXPECT_EQ(Uids(found), (std::vector<std::string>{"1.5.1", "1.5.2", "1.5.4"}));

    theImageDatabase.GetLocalImages().Close();
    for (const char* command : {"PFL", "T"}) {
        SCOPED_TRACE(command);
        // Turning one side into a string compares the text rather than two pointers. T takes two
        // more fields than PFL, the kind of teeth and the mask.
        const std::string value = command == std::string("T") ? "SMITH, JOHN::12" + Target() + ";ALL;FF"
                                                               : "SMITH, JOHN::12" + Target();
        found = Call(command, value, "text");
        EXPECT_TRUE(found["woke"].toBool());
        // rfind from position 0 tests for a prefix, so whatever follows the error mark is left
        // open.
        EXPECT_EQ(found["text"].toString().toStdString().rfind("ERROR(DATABASE OFF-LINE);", 0), 0u)
            << found["text"].toString().toStdString();
    }
}

TEST_F(ResultChannelTest, PatientFileListsBySelection)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c \"import ctypes\" >/dev/null 2>&1") == 0, "python3");
    QJsonObject found = Call("PFL", "SMITH, JOHN::12" + Target(), "lines");
    EXPECT_TRUE(lastReturn);
    EXPECT_TRUE(found["woke"].toBool());
    // A second signal would stay in the semaphore and end the caller's next wait before its answer
    // is there.
    EXPECT_FALSE(found["woke_twice"].toBool());
    EXPECT_TRUE(found["ends_with_line_feed"].toBool());
    EXPECT_EQ(Uids(found), (std::vector<std::string>{"1.5.1", "1.5.2", "1.5.3", "1.5.4"}));
    // The fields of a line are path, permanent teeth, deciduous teeth, date and modality. The
    // masks are eight hexadecimal digits, so 0x3 is written as 00000003.
    const QJsonArray first = found["lines"].toArray()[0].toArray();
    EXPECT_EQ(first[1].toString(), "00000003");
    EXPECT_EQ(first[4].toString(), "IO");
    const QJsonArray third = found["lines"].toArray()[2].toArray();
    EXPECT_EQ(third[1].toString(), "00000000");  // the upper 32 bits are not reported
    const QJsonArray fourth = found["lines"].toArray()[3].toArray();
    EXPECT_EQ(fourth[2].toString(), "00080002");
    EXPECT_EQ(fourth[3].toString(), "UNKNOWN");
    EXPECT_EQ(first[0].toString().toStdString(), (folder.path() / "Images" / "1.5.1.DIC").string());

    // LATEST keeps the newest image of each modality here: 1.5.2 at 2 days beats 1.5.1 at 100
    // among IO, and 1.5.3 at 50 days beats the undated 1.5.4 among PX.
    EXPECT_EQ(Uids(Call("PATIENTFILELIST", "SMITH, JOHN::12" + Target() + ";LATEST", "lines")),
              (std::vector<std::string>{"1.5.2", "1.5.3"}));
    // A number selects by age in days: 2 and 50 lie within 60, 100 does not, and the undated image
    // is left out. The command is also accepted in lower case.
    EXPECT_EQ(Uids(Call("pfl", "SMITH, JOHN::12" + Target() + ";60", "lines")),
              (std::vector<std::string>{"1.5.2", "1.5.3"}));
    EXPECT_EQ(Uids(Call("PFL", "::::99" + Target() + ";all", "lines")), (std::vector<std::string>{"1.5.5"}));
}

TEST_F(ResultChannelTest, TeethSummaryRecord)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c \"import ctypes\" >/dev/null 2>&1") == 0, "python3");
    QJsonObject found = Call("E", "SMITH, JOHN::12" + Target(), "teeth");
    EXPECT_TRUE(lastReturn);
    // The client reads the record by a fixed struct layout, so a changed size would shift the
    // fields for existing callers.
    EXPECT_EQ(found["size"].toInt(), 1240);
    EXPECT_EQ(found["record_size"].toInt(), 1240);
    EXPECT_EQ(found["folder"].toString().toStdString(), theImageDatabase.GetImagesFolder().str());
    // Each entry counts the images that show that tooth. Bit 0 is set in 1.5.1 and 1.5.2, which
    // gives 2, and bit 1 in 1.5.1 alone. Bit 32 of 1.5.3 has no entry here.
    const QJsonArray permanent = found["permanent"].toArray();
    EXPECT_EQ(permanent[0].toInt(), 2);
    EXPECT_EQ(permanent[1].toInt(), 1);
    EXPECT_EQ(permanent[31].toInt(), 0);
    // Entry 0 comes from 1.5.2 with mask 0x1, entries 1 and 19 from 1.5.4 with 0x80002.
    const QJsonArray deciduous = found["deciduous"].toArray();
    EXPECT_EQ(deciduous[0].toInt(), 1);
    EXPECT_EQ(deciduous[1].toInt(), 1);
    EXPECT_EQ(deciduous[19].toInt(), 1);
    // 1.5.3 is not counted as an image without teeth, although its lower 32 bits are empty.
    EXPECT_EQ(found["no_teeth"].toInt(), 0);

    // An unknown patient gets a record of full size filled with zeros, not an error text.
    found = Call("E", "NOBODY::77" + Target(), "teeth");
    EXPECT_EQ(found["size"].toInt(), 1240);
    for (const auto& count : found["permanent"].toArray())
        EXPECT_EQ(count.toInt(), 0);
    EXPECT_EQ(found["no_teeth"].toInt(), 0);
}

TEST_F(ResultChannelTest, ImagesByTeethKinds)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c \"import ctypes\" >/dev/null 2>&1") == 0, "python3");
    struct Case {
        const char* kind;
        // Hexadecimal without a prefix; an image matches when it shares a bit with it. 80000 is
        // bit 19, which among this patient's deciduous masks is set in 0x80002 of 1.5.4 alone.
        const char* mask;
        std::vector<std::string> uids;
    } cases[] = {
        {"ALL", "0", {"1.5.1", "1.5.2", "1.5.3", "1.5.4"}},
        {"teeth", "2", {"1.5.1"}},
        {"dteeth", "1", {"1.5.2"}},
        {"DTEETH", "80000", {"1.5.4"}},
        {"TEETH", "100000000", {}},  // only the low 32 bits are compared
        {"none", "FFFFFFFF", {}},
    };
    for (const Case& c : cases) {
        const QJsonObject found =
            Call("T", "SMITH, JOHN::12" + Target() + ";" + c.kind + ";" + c.mask, "lines");
        EXPECT_EQ(Uids(found), c.uids) << c.kind << " " << c.mask;
    }
}

TEST_F(ResultChannelTest, RefusedSpecificationsAnswerWithoutQuerying)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c \"import ctypes\" >/dev/null 2>&1") == 0, "python3");
    // A specification without patient data would list every patient's images.
    QJsonObject found = Call("PFL", "::::::" + Target(), "text");
    // The command reports failure, and yet the client is woken and finds the reason in the file,
    // so a refused caller need not wait for its timeout.
    EXPECT_FALSE(lastReturn);
    EXPECT_TRUE(found["woke"].toBool());
    EXPECT_EQ(found["text"].toString(), "Invalid patient data specified");
    found = Call("T", " ;" + event + ";" + result.string() + ";ALL;0", "text");
    EXPECT_EQ(found["text"].toString(), "Invalid patient data specified");

    // An event without a result file: the channel is inactive, nothing is
    // signalled or written.
    fs::remove(result);
    found = Call("PFL", "SMITH::12;" + event + ";", "none");
    // With no signal to come, the client has to give up by itself, within the 40 seconds that Call
    // allows.
    EXPECT_FALSE(found["woke"].toBool());
    // The file was removed just before the call, so one found here could only be its work.
    EXPECT_FALSE(fs::exists(result));
}

TEST_F(ResultChannelTest, UnwritableResultFileStillSignals)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c \"import ctypes\" >/dev/null 2>&1") == 0, "python3");
    // The parent folder does not exist, so the file cannot be created.
    result = scratch / "no-such-folder" / "answer.txt";
    const QJsonObject found = Call("PFL", "SMITH, JOHN::12" + Target(), "none");
    // The caller is blocked on the event, so it must be signalled even when there is no answer to
    // read.
    EXPECT_TRUE(found["woke"].toBool());
    EXPECT_FALSE(found["woke_twice"].toBool());
}

}  // namespace
