// The DICOM category. The options page stores each control in its field
// and refuses a UID root that would make every generated UID invalid. The
// external UID generation page: the switch, the server's address and
// port in the shared "host:port" setting, the refusals with the focus on
// the field at fault (a port a socket cannot take among them), and "Test"
// against a UID server of its own on loopback, after which the program's
// UIDs are made as before the test.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

#include "dicom_adapters/uid_generation.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_dicom.h"
#include "preferences/pages/pref_page_dicom_external_uid_generation.h"
#include "testsupport/peer.h"

namespace {

using namespace qm::test;
using U = CPrefPageDICOM_ExternalUIDGeneration;
using D = CPrefPageDICOM;

constexpr UINT kDicomCategory = 1019;
const char* const kRoot = "1.2.999";

const char* const kAddressMessage =
    "Invalid Server IP Specified: An invalid server IP address was specified.  Please specify the IP address of the "
    "UID generation server that should be contacted.";
const char* const kPortMessage =
    "Invalid Server Port Specified: An invalid server port number was specified.  Please specify the port number of "
    "the UID generation server that should be contacted.";

// The UID server of the generator's own tests: one request, one answer.
class UidServer {
public:
    explicit UidServer(const char* mode)
    {
        const std::string command = std::string("python3 ") + QM_UID_SERVER_SCRIPT + " " + mode + " " + kRoot;
        m_pipe = popen(command.c_str(), "r");
        char line[64] = {};
        if (m_pipe && fgets(line, sizeof line, m_pipe))
            port = std::atoi(line);
    }
    ~UidServer()
    {
        if (m_pipe)
            pclose(m_pipe);
    }
    // What the server found of the request, once it answered.
    std::string Verdict()
    {
        char line[128] = {};
        return m_pipe && fgets(line, sizeof line, m_pipe) ? std::string(line) : std::string();
    }
    int port = 0;

private:
    FILE* m_pipe = nullptr;
};

class DicomPagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(std::system("python3 -c 'import socket' >/dev/null 2>&1") == 0, "python3");
        PageFilesTest::SetUp();
        SetOrganisationUidRoot(kRoot);
        SetUidServerSettings(FALSE, "", 0, "");
    }
    void TearDown() override
    {
        SetUidServerSettings(FALSE, "", 0, "");
        SetOrganisationUidRoot(nullptr);
        PageFilesTest::TearDown();
    }
    static void Fill(CPreferencesDlg& dialog, bool enable, const std::string& address, const std::string& port)
    {
        if (enable)
            TickBox(Item(dialog, U::IDD, U::IDC_ENABLE));
        Retype(Item(dialog, U::IDD, U::IDC_ADDRESS), address);
        Retype(Item(dialog, U::IDD, U::IDC_PORT), port);
    }
};

const char* const kBaseUidMessage =
    "Invalid DICOM Base UID Specified: The DICOM base UID must be numbers separated by dots, without empty parts or "
    "leading zeros, and at most 40 characters long.";

TEST_F(DicomPagesTest, EachDicomOptionChangesExactlyItsField)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"no communication window", [](CPreferencesDlg& d) { TickBox(Item(d, D::IDD, D::IDC_SHOW_WINDOW)); },
         {"computer 8=0"}},
        {"communication log", [](CPreferencesDlg& d) { TickBox(Item(d, D::IDD, D::IDC_LOG)); }, {"computer 15=1"}},
        {"storage commitment", [](CPreferencesDlg& d) { TickBox(Item(d, D::IDD, D::IDC_STORAGE_COMMITMENT)); },
         {"computer 95=1"}},
        {"base UID, trimmed", [](CPreferencesDlg& d) { Retype(Item(d, D::IDD, D::IDC_BASE_UID), " 1.2.840.113619 "); },
         {"computer 18=1.2.840.113619"}},
        {"institution, trimmed", [](CPreferencesDlg& d) { Retype(Item(d, D::IDD, D::IDC_INSTITUTION), " North Clinic "); },
         {"shared 194=North Clinic"}},
        {"department", [](CPreferencesDlg& d) { Retype(Item(d, D::IDD, D::IDC_DEPARTMENT), "Radiology"); },
         {"shared 195=Radiology"}},
        {"address", [](CPreferencesDlg& d) { Retype(Item(d, D::IDD, D::IDC_ADDRESS), "1 Main St"); },
         {"shared 196=1 Main St"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        EXPECT_EQ(RunDialog([&](CPreferencesDlg& shown) {
                      Show(shown, kDicomCategory);
                      c.act(shown);
                      ClickButton(shown.GetOkButton());
                  }),
                  IDOK);
        EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(DicomPagesTest, ABaseUidThatWouldSpoilEveryGeneratedUidIsRefused)
{
    struct Case {
        const char* uid;
        bool accepted;
    } cases[] = {
        {"1.2.840.10008", true},
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.1617", true},  // 40 characters
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16178", false},  // 41
        {"1.2..3", false},
        {"1.02.3", false},
        {"1.2.3.", false},
        {"1.2.a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDicomCategory);
            Retype(Item(shown, D::IDD, D::IDC_BASE_UID), c.uid);
            Retype(Item(shown, D::IDD, D::IDC_DEPARTMENT), "Radiology");
            ClickButton(shown.GetOkButton());
            EXPECT_EQ(shown.HasEnded() != FALSE, c.accepted);
            if (!shown.HasEnded()) {
                EXPECT_EQ(QApplication::focusWidget(), Item(shown, D::IDD, D::IDC_BASE_UID).GetWidget());
                // The bad root never reaches the store; the rest of the page does.
                EXPECT_TRUE(theConfiguration.m_dicomBaseUid.IsEmpty());
                EXPECT_STREQ(theConfiguration.m_departmentName.GetString(), "Radiology");
                ClickButton(shown.GetCancelButton());
            }
        });
        EXPECT_EQ(root.boxes, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{kBaseUidMessage});
    }
}

TEST_F(DicomPagesTest, TheSwitchAndTheServerGoIntoTheSharedSettings)
{
    struct Case {
        const char* name;
        bool enable;
        const char* address;
        const char* port;
        const char* message;  // null: accepted
        UINT focus;
        std::set<std::string> changes;
    } cases[] = {
        {"enabled, trimmed", true, "  127.0.0.1 ", "4000", nullptr, 0, {"shared 105=1", "shared 106=127.0.0.1:4000"}},
        {"highest port", true, "10.0.0.2", "65535", nullptr, 0, {"shared 105=1", "shared 106=10.0.0.2:65535"}},
        {"off with nothing given", false, "", "0", nullptr, 0, {}},
        {"no address", true, "   ", "4000", kAddressMessage, U::IDC_ADDRESS, {}},
        {"port that is no number", true, "10.0.0.2", "abc", kPortMessage, U::IDC_PORT, {}},
        {"port 0", true, "10.0.0.2", "0", kPortMessage, U::IDC_PORT, {}},
        {"port above 65535", true, "10.0.0.2", "70000", kPortMessage, U::IDC_PORT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        bool refused = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDicomCategory);
            Fill(shown, c.enable, c.address, c.port);
            ClickButton(shown.GetOkButton());
            refused = !shown.HasEnded();
            if (refused) {
                EXPECT_EQ(QApplication::focusWidget(), Item(shown, U::IDD, c.focus).GetWidget());
                // Stored before the refusal.
                EXPECT_EQ(theConfiguration.m_externalUidGeneration, 1);
                ClickButton(shown.GetCancelButton());
            }
        });
        if (c.message) {
            EXPECT_TRUE(refused);
            EXPECT_EQ(root.boxes, std::vector<std::string>{c.message});
        } else {
            EXPECT_FALSE(refused);
            EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
            EXPECT_EQ(Changes(), c.changes);
        }
    }
}

TEST_F(DicomPagesTest, TheSwitchEnablesTheServerFieldsAtOnce)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDicomCategory);
        const UINT fields[] = {U::IDC_ADDRESS_LABEL, U::IDC_ADDRESS, U::IDC_PORT_LABEL, U::IDC_PORT, U::IDC_TEST};
        for (UINT id : fields)
            EXPECT_FALSE(Item(shown, U::IDD, id).IsWindowEnabled()) << id;
        TickBox(Item(shown, U::IDD, U::IDC_ENABLE));
        for (UINT id : fields)
            EXPECT_TRUE(Item(shown, U::IDD, id).IsWindowEnabled()) << id;
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(DicomPagesTest, TestAsksTheTypedServerAndLeavesTheProgramsSettingsAsTheyWere)
{
    // The program itself uses another server, which must still be the one
    // asked after each test.
    UidServer programs("good");
    ASSERT_GT(programs.port, 0);
    SetUidServerSettings(TRUE, "127.0.0.1", static_cast<uint32_t>(programs.port), "");
    UidServer typed("good");
    ASSERT_GT(typed.port, 0);
    // A port nobody listens on: one the system gave out and took back.
    const auto free = RunCommand({"python3", "-c",
                                  "import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
                                  "s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])"});
    ASSERT_EQ(free.exitCode, 0) << free.output;
    const int silentPort = std::atoi(free.output.c_str());
    ASSERT_GT(silentPort, 0);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDicomCategory);
        Fill(shown, true, "127.0.0.1", std::to_string(typed.port));
        ClickButton(Item(shown, U::IDD, U::IDC_TEST));
        Retype(Item(shown, U::IDD, U::IDC_PORT), std::to_string(silentPort));
        ClickButton(Item(shown, U::IDD, U::IDC_TEST));
        Retype(Item(shown, U::IDD, U::IDC_ADDRESS), "");
        ClickButton(Item(shown, U::IDD, U::IDC_TEST));
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            Fill(shown, false, "127.0.0.1", std::to_string(typed.port));
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-dicom.png");
        }
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(typed.Verdict(), "request ok\n");
    EXPECT_EQ(root.boxes, (std::vector<std::string>{
                              std::string("UID Generation Server Contacted: The UID generation server was reached and "
                                          "returned '") + kRoot + ".77.1'",
                              "Unable To Reach UID Generation Server: The UID generation server could not be reached "
                              "at the specified IP and port",
                              kAddressMessage}));
    // Nothing was saved, and the program's next UID comes from its own server.
    EXPECT_TRUE(Changes().empty());
    EXPECT_STREQ(GenerateUid().GetString(), (std::string(kRoot) + ".77.1").c_str());
    EXPECT_TRUE(WasUidServerReached());
    EXPECT_EQ(programs.Verdict(), "request ok\n");
}

}  // namespace
