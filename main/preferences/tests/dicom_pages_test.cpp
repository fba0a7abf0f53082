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
#include "dicom_client/server_list.h"
#include "dicom_client/servers_dlg.h"
#include "preferences/pages/pref_page_dicom.h"
#include "preferences/pages/pref_page_dicom_auto_discover.h"
#include "preferences/pages/pref_page_dicom_operations.h"
#include "preferences/pages/pref_page_dicom_proxy.h"
#include "print_dialogs/print_servers_dlg.h"
#include "shell/program_globals.h"
#include "preferences/pages/pref_page_dicom_external_uid_generation.h"
#include "testsupport/peer.h"

namespace dicom_pages_test {
namespace {

using namespace qm::test;
using U = CPrefPageDICOM_ExternalUIDGeneration;
using D = CPrefPageDICOM;

// Handed to Show before a test touches a control. The options, external UID, proxy, auto-discovery
// and operations pages are all reached under this one category, each through its own IDD in Item.
constexpr UINT kDicomCategory = 1019;
// Goes to the program through SetOrganisationUidRoot and to the script on its command line, so a
// UID the server returns starts with the same root the program was given. The tests expect it as
// "1.2.999.77.1".
const char* const kRoot = "1.2.999";

// Compared whole with the boxes the fixture records, so the wording and the double spaces must
// match the page's text exactly.
const char* const kAddressMessage =
    "Invalid Server IP Specified: An invalid server IP address was specified.  Please specify the IP address of the "
    "UID generation server that should be contacted.";
const char* const kPortMessage =
    "Invalid Server Port Specified: An invalid server port number was specified.  Please specify the port number of "
    "the UID generation server that should be contacted.";

// The UID server of the generator's own tests: one request, one answer.
class UidServer {
public:
    // Starts the script with the mode and the root, then waits in fgets for its first line, which
    // is the port. Once the constructor returns, the port can be used. If popen fails or no line
    // comes, port stays 0, which is why the tests assert that it is above 0 before they use it.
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
        // pclose waits for the script to end, so no child process outlives the object. The null
        // check covers a popen that failed.
        if (m_pipe)
            pclose(m_pipe);
    }
    // What the server found of the request, once it answered.
    std::string Verdict()
    {
        // Reads the next line of the same pipe the port came from, so it belongs after the
        // request: fgets blocks until the script writes or ends. The newline stays in the result,
        // hence "request ok\n" in the comparisons. A missing pipe or an ended script gives an
        // empty string.
        char line[128] = {};
        return m_pipe && fgets(line, sizeof line, m_pipe) ? std::string(line) : std::string();
    }
    // 0 means that no port was read. atoi also gives 0 for a line that does not start with a
    // number.
    int port = 0;

private:
    // Owned by this object and closed in the destructor. Port and verdict come through it in that
    // order.
    FILE* m_pipe = nullptr;
};

// Surrounds the page files fixture with known UID settings. Those are set through free functions
// rather than members, so they would outlast a test that did not put them back.
class DicomPagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        // The UID server and the search for a free port both run python3 with its socket module,
        // so the probe imports exactly that. Its output is thrown away and only the exit code
        // counts.
        QM_REQUIRE_PEER(std::system("python3 -c 'import socket' >/dev/null 2>&1") == 0, "python3");
        PageFilesTest::SetUp();
        SetOrganisationUidRoot(kRoot);
        // Every test starts with external generation off, no address and port 0. The one that
        // needs a server for the program sets it itself.
        SetUidServerSettings(FALSE, "", 0, "");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the base fixture takes its own part down.
        SetUidServerSettings(FALSE, "", 0, "");
        SetOrganisationUidRoot(nullptr);
        PageFilesTest::TearDown();
    }
    // Types the address and port in any case, but touches the switch only when enable is true.
    // False leaves the box as it stands and does not clear it, so a second call in an open dialog
    // can retype the server without another tick.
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

// Compares the whole set of changes, so an option that also altered a second field would fail, as
// would one stored in the wrong field.
TEST_F(DicomPagesTest, EachDicomOptionChangesExactlyItsField)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        // Each entry reads as the settings store, the field's number and the new value: "computer
        // 18=1.2.840.113619" is field 18 of the computer's own settings. The typed text had a
        // space at both ends, so the entry also proves the trimming.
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
        // Without a fresh start, the changes and boxes of one case would count against the next.
        Reset();
        // The lambda drives the dialog while it is running; RunDialog returns the dialog's result
        // afterwards, which is IDOK only if the page accepted the input.
        EXPECT_EQ(RunDialog([&](CPreferencesDlg& shown) {
                      Show(shown, kDicomCategory);
                      c.act(shown);
                      ClickButton(shown.GetOkButton());
                  }),
                  IDOK);
        // The streamed part is evaluated only when the expectation fails, so boxes[0] is not read
        // from an empty vector.
        EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(DicomPagesTest, ABaseUidThatWouldSpoilEveryGeneratedUidIsRefused)
{
    // The two long roots sit on either side of the limit. The parts 1 to 9 with their dots take 18
    // characters, 10 to 15 with theirs another 18, and "1617" brings the total to 40; "16178"
    // makes it 41.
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
            // Typed along with the root to show that a refused root does not keep the other fields
            // of the page from being stored.
            Retype(Item(shown, D::IDD, D::IDC_DEPARTMENT), "Radiology");
            ClickButton(shown.GetOkButton());
            // A refusal leaves the dialog open after OK, so HasEnded tells the two outcomes apart.
            EXPECT_EQ(shown.HasEnded() != FALSE, c.accepted);
            if (!shown.HasEnded()) {
                EXPECT_EQ(QApplication::focusWidget(), Item(shown, D::IDD, D::IDC_BASE_UID).GetWidget());
                // The bad root never reaches the store; the rest of the page does.
                EXPECT_TRUE(theConfiguration.m_dicomBaseUid.IsEmpty());
                EXPECT_STREQ(theConfiguration.m_departmentName.GetString(), "Radiology");
                // The refused dialog is still open and has to be closed here.
                ClickButton(shown.GetCancelButton());
            }
        });
        // A refusal shows its message exactly once, and an accepted root shows no box at all.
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
        // The control on the external UID page that must hold the focus after a refusal. Accepted
        // rows leave it 0, and it is not read for them.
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
        // Kept outside the lambda because the expectations that depend on it run after the dialog
        // is gone.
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
        // Changes are compared only for accepted rows. A refused row has already stored the
        // switch, so its empty set is not a statement about the settings.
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
        // The labels and the test button follow the switch too, not just the two edit fields.
        const UINT fields[] = {U::IDC_ADDRESS_LABEL, U::IDC_ADDRESS, U::IDC_PORT_LABEL, U::IDC_PORT, U::IDC_TEST};
        for (UINT id : fields)
            EXPECT_FALSE(Item(shown, U::IDD, id).IsWindowEnabled()) << id;
        // No OK follows, so the fields must react to the tick itself and not to a save.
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
    // Points the program at the first server. Both servers use the same mode and root and so
    // return the same UID; only their verdicts show which one was asked.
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
    // Three clicks on the test button follow, each with one thing changed: the answering server, a
    // silent port, then an empty address. The boxes are compared in that order further down.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDicomCategory);
        Fill(shown, true, "127.0.0.1", std::to_string(typed.port));
        ClickButton(Item(shown, U::IDD, U::IDC_TEST));
        Retype(Item(shown, U::IDD, U::IDC_PORT), std::to_string(silentPort));
        ClickButton(Item(shown, U::IDD, U::IDC_TEST));
        Retype(Item(shown, U::IDD, U::IDC_ADDRESS), "");
        ClickButton(Item(shown, U::IDD, U::IDC_TEST));
        // Saves a picture of the category only if the environment variable names a folder. The
        // fields are filled again first, because the last click left the address empty; passing
        // false keeps the switch ticked.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            Fill(shown, false, "127.0.0.1", std::to_string(typed.port));
            // Lets pending events, repaints among them, run before the widget is grabbed.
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
    // This is the first request the program's own server gets. Had a click on the test button gone
    // there, its single answer would already be used up.
    EXPECT_STREQ(GenerateUid().GetString(), (std::string(kRoot) + ".77.1").c_str());
    EXPECT_TRUE(WasUidServerReached());
    // Read last, because the script reports only after it has answered; an earlier call would wait
    // for a line that GenerateUid had yet to cause.
    EXPECT_EQ(programs.Verdict(), "request ok\n");
}

using P = CPrefPageDICOM_Proxy;
using A = CPrefPageDICOM_AutoDiscover;
using O = CPrefPageDICOM_Operations;

// Clicks the server's name and ticks its row with the space bar (the key
// acts on the column clicked, and only the first has the box).
void TickServer(CWnd& list, const char* name)
{
    // A failed ASSERT leaves only this helper; the calling test carries on and fails in its later
    // expectations as well.
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    // The click point is computed from the row's visible rectangle, so the row must be scrolled
    // into view first.
    tree->scrollToItem(found.first());
    const QPoint centre = tree->visualRect(tree->indexFromItem(found.first(), 0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The button state differs between the two events, as Qt reports it: the left button is
        // held during the press and no button is held once it is released.
        QMouseEvent event(type, QPointF(centre), tree->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Item views take mouse events through their viewport, and the position is in viewport
        // coordinates. The key press below goes to the tree itself.
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    PressKey(tree, Qt::Key_Space, " ");
}

// The server definitions the communication window's writer makes: "PACS",
// a storage server only, and "Archive", which retrieves too.
class ProxyPagesTest : public DicomPagesTest {
protected:
    // The base fixture comes first, since the definitions file is written into the test's root
    // folder.
    void SetUp() override
    {
        DicomPagesTest::SetUp();
        Servers("current");
    }
    void TearDown() override
    {
        // The server list is reached through a global function and would otherwise keep its
        // entries for later tests.
        theDicomServers().Clear();
        DicomPagesTest::TearDown();
    }
    // Has the script write a definitions file of the given kind, such as "current.DAT", and loads
    // it into the program's list. A test may call it again for another kind after clearing the
    // list.
    void Servers(const char* kind)
    {
        const std::string file = (root.Root() / (std::string(kind) + ".DAT")).string();
        const auto written = RunCommand({"python3", QM_SERVER_DEFINITIONS_SCRIPT, kind, file});
        ASSERT_EQ(written.exitCode, 0) << written.output;
        ASSERT_TRUE(theDicomServers().Load(file.c_str()));
    }
    static std::vector<std::string> QueryServers(CPreferencesDlg& dialog)
    {
        auto* box = qobject_cast<QComboBox*>(Item(dialog, P::IDD, P::IDC_QUERY_SERVER).GetWidget());
        std::vector<std::string> items;
        // A control that is not a combo box gives an empty list, which cannot pass for a real one:
        // even without servers the box holds one empty entry.
        for (int i = 0; box && i < box->count(); ++i)
            items.push_back(box->itemText(i).toStdString());
        return items;
    }
    static std::string QueryServer(CPreferencesDlg& dialog)
    {
        auto* box = qobject_cast<QComboBox*>(Item(dialog, P::IDD, P::IDC_QUERY_SERVER).GetWidget());
        // The "?" keeps a missing combo box from looking like an empty selection.
        return box ? box->currentText().toStdString() : "?";
    }
};

const char* const kProxyAddressMessage = "Invalid Proxy IP Specified: An invalid proxy IP address was specified.  "
                                         "Please specify the IP address that is to be used for proxy communications.";
const char* const kProxyPortMessage = "Invalid Proxy Port Specified: An invalid proxy port number was specified.  "
                                      "Please specify the port number that is to be used for proxy communications.";
const char* const kServerListMessage =
    "Server List Warning: Warning!  You enabled Proxy for Select Servers but you did not select any servers.  You must "
    "either disable this option or select at least one storage server.";
const char* const kQueryServerMessage =
    "Query Server Selection Warning: Warning!  You enabled Proxy query after retrieval but you did not select any "
    "servers.  You must either disable this option or select a query server.";
const char* const kDiscoveryPortMessage =
    "Invalid Auto-Discovery Port Specified: An invalid auto-discovery port number was specified.  Please specify the "
    "port number that is to be used when pinging for KRM Data Servers.";

TEST_F(ProxyPagesTest, EachControlChangesExactlyItsFieldOrIsRefusedWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;  // when accepted
        const char* message;            // null: accepted
        // Left at 0 by the rows for the server list and query server warnings, which skips the
        // focus check for them.
        UINT focusPage = 0, focus = 0;
    } cases[] = {
        {"proxy retrieval",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, P::IDD, P::IDC_ENABLE));
             Retype(Item(d, P::IDD, P::IDC_ADDRESS), " 10.0.0.9 ");
         },
         {"computer 50=1", "shared 21=10.0.0.9"}, nullptr},
        {"proxy port",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, P::IDD, P::IDC_ENABLE));
             Retype(Item(d, P::IDD, P::IDC_ADDRESS), "10.0.0.9");
             Retype(Item(d, P::IDD, P::IDC_PORT), "65535");
         },
         {"computer 50=1", "shared 21=10.0.0.9", "shared 22=65535"}, nullptr},
        {"select servers",
         [](CPreferencesDlg& d) {
             // The list is disabled until this box is ticked, so the order of the two steps
             // matters.
             TickBox(Item(d, P::IDD, P::IDC_SELECT_SERVERS));
             TickServer(Item(d, P::IDD, P::IDC_SERVERS), "Archive");
         },
         {"shared 198=1", "shared 199=['Archive']"}, nullptr},
        {"query after retrieval",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, P::IDD, P::IDC_QUERY_AFTER));
             // Entry 0 is the empty one, so index 1 is "Archive".
             ChooseByKeys(Item(d, P::IDD, P::IDC_QUERY_SERVER), 1);
         },
         {"shared 200=1", "shared 201=Archive"}, nullptr},
        {"a query server alone", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, P::IDD, P::IDC_QUERY_SERVER), 1); },
         {"shared 201=Archive"}, nullptr},
        {"no proxy address",
         [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_ENABLE)); }, {}, kProxyAddressMessage, P::IDD,
         P::IDC_ADDRESS},
        {"proxy port above 65535",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, P::IDD, P::IDC_ENABLE));
             Retype(Item(d, P::IDD, P::IDC_ADDRESS), "10.0.0.9");
             Retype(Item(d, P::IDD, P::IDC_PORT), "70000");
         },
         {}, kProxyPortMessage, P::IDD, P::IDC_PORT},
        {"select servers with none ticked, proxy off",
         [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_SELECT_SERVERS)); }, {}, kServerListMessage},
        {"query after retrieval without a server", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_QUERY_AFTER)); },
         {}, kQueryServerMessage},
        {"auto-discovery on the default port", [](CPreferencesDlg& d) { TickBox(Item(d, A::IDD, A::IDC_ENABLE)); },
         {"shared 87=1"}, nullptr},
        {"auto-discovery port",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, A::IDD, A::IDC_ENABLE));
             Retype(Item(d, A::IDD, A::IDC_PORT), "4000");
         },
         {"shared 87=1", "shared 86=4000"}, nullptr},
        {"auto-discovery port 0",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, A::IDD, A::IDC_ENABLE));
             Retype(Item(d, A::IDD, A::IDC_PORT), "0");
         },
         {}, kDiscoveryPortMessage, A::IDD, A::IDC_PORT},
        {"auto-discovery port above 65535",
         [](CPreferencesDlg& d) {
             TickBox(Item(d, A::IDD, A::IDC_ENABLE));
             Retype(Item(d, A::IDD, A::IDC_PORT), "70000");
         },
         {}, kDiscoveryPortMessage, A::IDD, A::IDC_PORT},
    };
    // Accepted rows must show no box and change exactly their fields. Refused rows must keep the
    // dialog open and show exactly their one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        bool refused = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDicomCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
            refused = !shown.HasEnded();
            if (refused) {
                if (c.focus) {
                    EXPECT_EQ(QApplication::focusWidget(), Item(shown, c.focusPage, c.focus).GetWidget());
                }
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

TEST_F(ProxyPagesTest, ServerListsHoldTheRetrievalServersAndMatchTheirStoredNames)
{
    // Both settings store the name in lower case while the definition says "Archive", which brings
    // out how differently the two controls compare names.
    theConfiguration.Change([](CProgramConfigurationFields& fields) {
        fields.m_proxyServerSetting = "archive";
        fields.m_proxyServers.RemoveAll();
        fields.m_proxyServers.Add("archive");
    });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDicomCategory);
        auto& list = static_cast<CListCtrl&>(Item(shown, P::IDD, P::IDC_SERVERS));
        // One row out of two definitions: "PACS" only stores, so the list leaves it out.
        ASSERT_EQ(list.GetItemCount(), 1);
        const std::vector<std::string> archive = {"Archive", "PACS_AE", "WS1", "10.0.0.5 (104)", "2 Defined"};
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(list.GetItemText(0, column).GetString(), archive[column]);
        // The server list compares names exactly, the query server without regard to case.
        EXPECT_FALSE(list.GetCheck(0));
        EXPECT_EQ(QueryServers(shown), (std::vector<std::string>{"", "Archive"}));
        EXPECT_EQ(QueryServer(shown), "Archive");
        EXPECT_FALSE(list.IsWindowEnabled());
        TickBox(Item(shown, P::IDD, P::IDC_SELECT_SERVERS));
        EXPECT_TRUE(list.IsWindowEnabled());
        ClickButton(shown.GetCancelButton());
    });
    // Without a retrieval server: the placeholder row, which selects nothing.
    theDicomServers().Clear();
    // The page is expected to fill its controls from the global list when it is shown, so the new
    // definitions are loaded before the second dialog is opened.
    Servers("empty_list");
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDicomCategory);
        auto& list = static_cast<CListCtrl&>(Item(shown, P::IDD, P::IDC_SERVERS));
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "<No Data Storage Servers Specified>");
        EXPECT_EQ(QueryServers(shown), std::vector<std::string>{""});
        TickBox(Item(shown, P::IDD, P::IDC_SELECT_SERVERS));
        // The placeholder can be ticked like any other row, but it does not count as a server, so
        // OK is still refused.
        TickServer(list, "<No Data Storage Servers Specified>");
        EXPECT_TRUE(list.GetCheck(0));
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        ClickButton(shown.GetCancelButton());
    });
    // The first dialog was cancelled without a message, so the only box comes from the second one.
    EXPECT_EQ(root.boxes, std::vector<std::string>{kServerListMessage});
}

TEST_F(ProxyPagesTest, TheOperationsButtonsOpenTheRealEditors)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDicomCategory);
        // The first lambda opens the nested editor by its button; the second drives it and must
        // close it before the outer dialog can go on.
        InDialog<CServersDlg>([&] { ClickButton(Item(shown, O::IDD, O::IDC_SERVERS)); },
                              [&](CServersDlg& editor) {
                                  // Compares addresses: the editor must write to the program's one
                                  // communication log and not to a log of its own.
                                  EXPECT_EQ(editor.m_log, &theDicomCommunicationLog());
                                  // The editor shows both definitions, "PACS" included, unlike the
                                  // proxy page's list.
                                  EXPECT_EQ(editor.m_list.GetItemCount(), 2);
                                  ClickButton(editor.m_ok);
                              });
        InDialog<CPrintServersDlg>([&] { ClickButton(Item(shown, O::IDD, O::IDC_PRINTERS)); },
                                   [&](CPrintServersDlg& editor) {
                                       EXPECT_EQ(editor.m_log, &theDicomCommunicationLog());
                                       ClickButton(editor.m_ok);
                                   });
        ClickButton(shown.GetCancelButton());
    });
}

}  // namespace
}  // namespace dicom_pages_test
