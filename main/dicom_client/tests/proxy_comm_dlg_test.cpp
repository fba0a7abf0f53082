// The proxy retrieval window against an in-repo python3 proxy on
// 127.0.0.1, offscreen, ended by real clicks where the operator must act.
// QM_UI_DOC_DIR=docs writes docs/proxy-communication.png.
#include "dicom_client/proxy_comm_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace {

using qm::test::DialogScript;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Starts the proxy script for one scenario and takes the port from the line it prints. Returns
// null, with the port unchanged, if that line does not come, so callers assert the pointer first.
// They keep the returned object for the whole exchange, as it also gives access to the proxy's
// output.
std::unique_ptr<qm::test::PeerProcess> StartProxy(const std::string& scenario, int& port)
{
    const std::string script = std::string(QM_TEST_DATA_DIR) + "/proxy_peer.py";
    auto peer = std::make_unique<qm::test::PeerProcess>(std::vector<std::string>{"/usr/bin/python3", script, scenario});
    // Waiting for this line means that the dialog cannot try to connect before the proxy listens.
    const auto listening = peer->Expect("listening ([0-9]+)");
    if (!listening)
        return nullptr;
    port = std::stoi(*listening);
    return peer;
}

// The proxy has played its scenario and closed.
bool PeerDone(qm::test::PeerProcess& peer) { return peer.Output().find("done") != std::string::npos; }

// Looks for a row by its exact item text. An empty status matches any status, so this cannot be
// used to check that a status is empty.
bool Has(const Rows& rows, const std::string& item, const std::string& status = {})
{
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
        return row.first == item && (status.empty() || row.second == status);
    });
}

// Puts the rows into the failure messages, so that a failed wait shows how far the exchange got.
std::string Dump(const Rows& rows)
{
    std::string text;
    for (const auto& [item, status] : rows)
        text += item + " | " + status + "\n";
    return text;
}

// gtest builds a new object of this class for each test, so each one has its own log folder and
// Log never returns text from another test.
class ProxyWindow : public ::testing::Test {
protected:
    // Runs before the test body, so the application exists before a dialog is constructed.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }

    // Points the dialog at the local proxy and turns on logging into the test's folder. It must be
    // called before DoModal.
    void Prepare(CProxyCommDlg& dialog, int port)
    {
        dialog.m_proxyAddress = "127.0.0.1";
        dialog.m_proxyPort = static_cast<UINT>(port);
        dialog.m_logCommunications = TRUE;
        dialog.m_logFolder = m_folder.path().c_str();
        // The study and series are given and the image is left empty, which makes this a series
        // request, level 1.
        dialog.SetRequest("1.2.3", "1.2.3.4", "", "WORKSTATION-7", "jdoe", "PACS MAIN");
    }
    // Joins the text of all files below the folder, so tests need not know how the dialog names
    // its log. The order of the files is not defined, so the result is fit for searching only.
    std::string Log()
    {
        std::string text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path())) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }

    qm::test::TempFolder m_folder{"qm-proxy"};
};

// Runs the dialog; the step waits until the rows satisfy done, keeps them,
// and clicks Cancel when the dialog has not ended by then.
int RunUntilRows(CProxyCommDlg& dialog, Rows& rows, const std::function<bool(const Rows&)>& done,
                 std::vector<std::string>* boxes = nullptr, const char* picture = nullptr)
{
    // DoModal does not return until the dialog ends, so the step has to be set up beforehand and
    // runs while the dialog is open.
    DialogScript script;
    script.Add([&](CDialog&) {
        // EXPECT and not ASSERT: after a timeout the step must still go on to click Cancel, or
        // DoModal would not return.
        EXPECT_TRUE(qm::test::RunUntil(
            [&] {
                // Copied on each poll, so the caller has the last rows seen even after the dialog
                // is gone.
                rows = dialog.GetRows();
                return done(rows);
            },
            20000))
            << Dump(rows);
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        // The picture is taken before Cancel is clicked, while the window still shows the state
        // that was waited for.
        if (picture && docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/" + picture));
        }
        // A successful exchange ends the dialog by itself; only a window that is still waiting
        // gets the click.
        if (!dialog.HasEnded())
            qm::test::ClickWindow(dialog.CancelButton());
    });
    const int result = static_cast<int>(dialog.DoModal());
    if (boxes)
        *boxes = script.boxes;
    return result;
}

TEST_F(ProxyWindow, ProgressThenFinishedAndCloseEndsWithOkAndTheRequestMatchesItsLayout)
{
    int port = 0;
    auto peer = StartProxy("ok", port);
    ASSERT_TRUE(peer);
    CProxyCommDlg dialog;
    Prepare(dialog, port);
    Rows rows;
    // No click is needed here: the dialog ends itself with IDOK once the proxy closes after a
    // completed retrieval.
    EXPECT_EQ(RunUntilRows(dialog, rows, [](const Rows& r) { return Has(r, "Connection Closed"); }), IDOK)
        << Dump(rows);
    EXPECT_TRUE(Has(rows, "Request Type:", "Series")) << Dump(rows);
    EXPECT_TRUE(Has(rows, "Connected", "Sending image request"));
    EXPECT_TRUE(Has(rows, "Retrieving", "Image 1 of 2"));
    EXPECT_TRUE(Has(rows, "Completed", "The images were successfully retrieved."));
    // The bytes the proxy received, read with struct: type 0, level 1 for
    // study and series, the texts in their 64-byte fields.
    const auto fields = peer->Expect("fields ([^\\n]*)");
    ASSERT_TRUE(fields);
    // The empty part between the two bars is the image UID, which the request leaves out.
    EXPECT_EQ(*fields, "0|1|1.2.3|1.2.3.4||WORKSTATION-7|jdoe|PACS MAIN");
    const auto request = peer->Expect("request ([0-9a-f]*)");
    ASSERT_TRUE(request);
    // 800 hex digits are 400 bytes, the length that ParseProxyPacket also requires of a packet of
    // type 0.
    EXPECT_EQ(request->size(), 800u);
    const std::string log = Log();
    for (const char* line : {"Attempting connection with proxy server ...", "     Request Type: Series",
                             "Packet Recieved: Status", "     Status Code: Bytes Update", "     Bytes Received: 8192",
                             "Completed", "Connection Closed"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// After a reported error the window must stay open even though the proxy closes the connection,
// and only the click ends it. The percent sign in the text has to come through unchanged in the
// row, the last error and the log.
TEST_F(ProxyWindow, AnErrorKeepsTheWindowOpenAndCancelGivesTheProxysText)
{
    int port = 0;
    auto peer = StartProxy("error", port);
    ASSERT_TRUE(peer);
    CProxyCommDlg dialog;
    Prepare(dialog, port);
    Rows rows;
    // Cleared first, so that the text checked at the end can only come from this exchange.
    OSPLastError = "";
    std::set<int> framesShown;
    int clipFrames = 0;
    const int result = RunUntilRows(
        dialog, rows,
        [&](const Rows& r) {
            // Collects the different frames seen while polling. More than three of them show that
            // the clip is running and not standing on one picture.
            framesShown.insert(dialog.Animation().GetCurrentFrame());
            clipFrames = dialog.Animation().GetFrameCount();
            // The proxy's close arrives after its error and changes nothing;
            // the clip goes on while the window waits.
            return Has(r, "Connection Closed") ||
                   (Has(r, "The Proxy Server Reported An Error") && PeerDone(*peer) && framesShown.size() > 3);
        },
        nullptr, "proxy-communication.png");
    EXPECT_EQ(result, IDCANCEL) << Dump(rows);
    EXPECT_EQ(clipFrames, 12);
    EXPECT_GT(framesShown.size(), 3u);
    EXPECT_TRUE(Has(rows, "The Proxy Server Reported An Error", "Archive offline 100%")) << Dump(rows);
    EXPECT_STREQ(OSPLastError, "The proxy server reported an error: Archive offline 100%");
    EXPECT_NE(Log().find("Text: Archive offline 100%"), std::string::npos);
}

// One failing scenario: the name given to the proxy script, the row that must appear in the
// window, and the last error after Cancel.
struct Ending {
    const char* scenario;
    const char* row;
    const char* lastError;
};

// A full proxy, a packet shorter than its layout: the exchange fails, the
// window waits, Cancel gives Cancel with the reason; an unknown status goes
// on; a status text without its NUL is read only within the packet.
TEST_F(ProxyWindow, FailuresKeepTheWindowAndUnknownStatusGoesOn)
{
    const Ending cases[] = {
        {"full", "The Proxy Server Is Currently Full",
         "The proxy server is currently full.  Please wait a moment and then retry the operation."},
        {"short", "The Proxy Server Sent A Damaged Packet", "The proxy server sent a damaged packet of 19 bytes."},
    };
    for (const Ending& c : cases) {
        int port = 0;
        auto peer = StartProxy(c.scenario, port);
        ASSERT_TRUE(peer);
        CProxyCommDlg dialog;
        Prepare(dialog, port);
        Rows rows;
        // Waits for the proxy to finish as well as for the row, so the window is shown to stay
        // open after the other side has gone.
        const int result = RunUntilRows(dialog, rows, [&](const Rows& r) { return Has(r, c.row) && PeerDone(*peer); });
        EXPECT_EQ(result, IDCANCEL) << c.scenario << "\n" << Dump(rows);
        EXPECT_TRUE(dialog.HasError()) << c.scenario;
        EXPECT_STREQ(OSPLastError, c.lastError) << c.scenario;
    }
    // Neither scenario counts as an error, so both run on to the close and end with IDOK without a
    // click.
    for (const char* scenario : {"unknown", "unterminated"}) {
        int port = 0;
        auto peer = StartProxy(scenario, port);
        ASSERT_TRUE(peer);
        CProxyCommDlg dialog;
        Prepare(dialog, port);
        Rows rows;
        EXPECT_EQ(RunUntilRows(dialog, rows, [](const Rows& r) { return Has(r, "Connection Closed"); }), IDOK)
            << scenario << "\n" << Dump(rows);
        if (std::string(scenario) == "unknown") {
            EXPECT_TRUE(Has(rows, "Unknown Status", "An unknown status was retruned by the server."));
            EXPECT_TRUE(Has(rows, "Still here", "going on"));
        } else {
            // The status text stops at its 64-byte field although no NUL ends it, and the message
            // after it is still read on its own.
            EXPECT_TRUE(Has(rows, std::string(64, 'A'), "no end")) << Dump(rows);
        }
    }
}

// When no connection is possible the dialog shows one warning and ends by itself with IDCANCEL, so
// the wait is for its end and not for a row.
TEST_F(ProxyWindow, AClosedPortWarnsAndCancels)
{
    const int port = qm::test::FreeLoopbackPort();
    CProxyCommDlg dialog;
    Prepare(dialog, port);
    Rows rows;
    std::vector<std::string> boxes;
    EXPECT_EQ(RunUntilRows(dialog, rows, [&](const Rows&) { return dialog.HasEnded(); }, &boxes), IDCANCEL);
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Connect To Proxy Server: The proxy server at 127.0.0.1 port " + std::to_string(port) +
                            " could not be reached.  Please make sure that the proxy server IP address and port are "
                            "correct and that the proxy server is running and then retry the operation.");
    EXPECT_NE(Log().find("THE PROXY SERVER COULD NOT BE REACHED"), std::string::npos);
}

// Works on the parser alone, without a window or a proxy. The first byte is the packet's type and
// decides the least length: 96 bytes for type 1 and 400 for type 0, while the unknown type 9 is
// accepted with 8.
TEST(ProxyPackets, ShortPacketsAndTextsAreReadOnlyWithinThePacket)
{
    EXPECT_FALSE(ParseProxyPacket(nullptr, 0).present);
    BYTE bytes[200] = {};
    bytes[0] = 1;
    EXPECT_FALSE(ParseProxyPacket(bytes, 95).complete);
    // Exactly the least length: the status text fills bytes 32 to 95 and nothing is left for the
    // message, so the message is empty.
    const ProxyPacket empty = ParseProxyPacket(bytes, 96);
    EXPECT_TRUE(empty.complete);
    EXPECT_STREQ(empty.messageText, "");
    // Fills the buffer without any NUL and well past the 100 bytes passed next. The status text
    // must stop after 64 characters and the message after the 4 in bytes 96 to 99; reading beyond
    // the packet would give more x's.
    std::memset(bytes + 32, 'x', 200 - 32);
    const ProxyPacket full = ParseProxyPacket(bytes, 100);
    EXPECT_EQ(full.statusText.GetLength(), 64);
    EXPECT_STREQ(full.messageText, "xxxx");
    bytes[0] = 0;
    EXPECT_FALSE(ParseProxyPacket(bytes, 399).complete);
    bytes[0] = 9;
    EXPECT_TRUE(ParseProxyPacket(bytes, 8).complete);
    // The level goes only as deep as the UIDs are given without a gap: all three give 2, no image
    // gives 1, and an image without its series gives 0.
    EXPECT_EQ(ProxyRequestLevelFor("1", "2", "3"), 2u);
    EXPECT_EQ(ProxyRequestLevelFor("1", "2", ""), 1u);
    EXPECT_EQ(ProxyRequestLevelFor("1", "", "3"), 0u);
    EXPECT_STREQ(ProxyStatusCodeText(7), "<Unknown 7>");
    EXPECT_STREQ(ProxyRequestLevelText(3), "<Unknown 3>");
}

}  // namespace
