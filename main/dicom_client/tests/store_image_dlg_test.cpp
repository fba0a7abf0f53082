// The store dialog, offscreen, over a scratch database and storescp on
// 127.0.0.1: its rows follow the run, the run starts by the timer or the
// Continue button and happens once, Cancel before the start sends nothing,
// and the forward-now road runs the dialog. QM_UI_DOC_DIR=docs writes
// docs/store-images-dialog.png.
#include "dicom_client/store_image_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "client_database_fixture.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "peer_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"

namespace store_image_dlg_test {
namespace {

namespace fs = std::filesystem;
using client_test::MakeDataset;
using qm::test::DialogScript;

// The dialog with every row status it shows, read back from the row of the
// record at that moment.
class WatchedDialog : public CStoreImageDlg {
public:
    // Entries are appended in the order of display, so a UID appears once for each status its row
    // went through.
    std::vector<std::pair<std::string, std::string>> shown;  // row's UID, row's status

protected:
    // The base class writes the text first, and only then is the row read back. The row is looked
    // up by its item data, because a record number is not a row index. A failed ASSERT leaves this
    // void function before anything is added to the list.
    void ShowRowStatus(LONG record, const char* text) override
    {
        CStoreImageDlg::ShowRowStatus(record, text);
        const int row = GetImageList().FindItemByData(static_cast<DWORD_PTR>(record));
        ASSERT_GE(row, 0) << record;
        shown.emplace_back(GetImageList().GetItemText(row, 0).GetString(), GetImageList().GetItemText(row, 2).GetString());
    }
};

class StoreDialogTest : public client_test::ClientDatabaseTest {
protected:
    // The application object has to exist before a dialog is created, and the receiving folder
    // before storescp is started with it as its output directory.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ClientDatabaseTest::SetUp();
        fs::create_directories(received.path());
        peer = client_test::StartListener(
            [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
            port);
        ASSERT_TRUE(peer);
    }
    // The server list outlives the fixture. Without the Clear, the next test would add its "PACS"
    // next to the old one, whose port belongs to a stopped listener.
    void TearDown() override
    {
        theDicomServers().Clear();
        ClientDatabaseTest::TearDown();
    }
    void AddServer(const char* name, int serverPort)
    {
        CKoDicomServerEntry server = client_test::ServerAt(serverPort);
        server.m_name = name;
        server.m_serverType = CKoDicomServerEntry::DataStorage;
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    }
    // Returns the UID because the rows and the recorded statuses are looked up by it; Queue(2,
    // "Gone") gives the UID ending in .41.2. The checks are EXPECTs since an ASSERT cannot be used
    // in a function that returns a value.
    std::string Queue(int number, const char* server)
    {
        const std::string uid = "1.2.826.0.1.3680043.9.7.41." + std::to_string(number);
        EXPECT_TRUE(theImageDatabase.AddImage(MakeDataset(uid)));
        EXPECT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), server, nullptr, 0));
        return uid;
    }
    // Counts directory entries, one for each object that storescp wrote.
    size_t Received() { return std::distance(fs::directory_iterator(received.path()), fs::directory_iterator()); }

    qm::test::TempFolder received{"qm-dlg-in"};
    int port = 0;
    std::unique_ptr<qm::test::PeerProcess> peer;
};

// Joins the server and status columns under the row's UID, for example "PACS|Pending". Two rows
// with the same UID would fall together, so the caller queues each UID once.
std::map<std::string, std::string> Rows(CListCtrl& list)
{
    std::map<std::string, std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows[std::string(list.GetItemText(i, 0).GetString())] =
            std::string(list.GetItemText(i, 1).GetString()) + "|" + list.GetItemText(i, 2).GetString();
    return rows;
}

TEST_F(StoreDialogTest, ContinueSendsAtOnceAndEveryRowFollowsItsRecord)
{
    AddServer("PACS", port);
    AddServer("Gone", qm::test::FreeLoopbackPort());
    // The unreachable server's image is queued between the two good ones, so a failure in the
    // middle must not keep the third image from being sent.
    const std::string a = Queue(1, "PACS"), gone = Queue(2, "Gone"), b = Queue(3, "PACS");
    WatchedDialog dialog;
    DialogScript script;
    std::map<std::string, std::string> before;
    // DoModal blocks, so the step is queued beforehand and runs while the dialog is open. The rows
    // are copied before the click, since the run changes their status.
    script.Add([&](CDialog&) {
        before = Rows(dialog.GetImageList());
        EXPECT_FALSE(dialog.HasStarted());
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/store-images-dialog.png"));
        }
        qm::test::ClickWindow(dialog.GetContinueButton());
        // The click ran the whole run before the 500 ms timer could.
        EXPECT_TRUE(dialog.HasEnded());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Shows that the scripted step really ran; otherwise the expectations inside it would be
    // skipped without notice.
    EXPECT_EQ(script.Left(), 0u);
    const std::map<std::string, std::string> pending{
        {a, "PACS|Pending"}, {gone, "Gone|Pending"}, {b, "PACS|Pending"}};
    EXPECT_EQ(before, pending);
    EXPECT_EQ(dialog.GetAttempted(), 3u);
    EXPECT_EQ(dialog.GetSucceeded(), 2u);
    EXPECT_EQ(dialog.GetFailed(), 1u);
    EXPECT_EQ(Received(), 2u);
    // The failed record has left the queue too, not just the two that were sent.
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    // Each row showed its own record's progress to the end.
    std::map<std::string, std::string> last;
    // Later entries overwrite earlier ones, so what remains is the final status of each UID.
    for (const auto& [uid, status] : dialog.shown)
        last[uid] = status;
    EXPECT_EQ(last[a], "Transmitted");
    EXPECT_EQ(last[b], "Transmitted");
    EXPECT_EQ(last[gone], "The image server 'Gone' could not be reached (1 images affected).");
    EXPECT_NE(std::find(dialog.shown.begin(), dialog.shown.end(), std::make_pair(a, std::string("Transmitting image"))),
              dialog.shown.end());
}

TEST_F(StoreDialogTest, CancelBeforeTheStartSendsNothingAndKeepsTheQueue)
{
    AddServer("PACS", port);
    Queue(1, "PACS");
    Queue(2, "PACS");
    WatchedDialog dialog;
    DialogScript script;
    script.Add([&](CDialog&) { qm::test::ClickWindow(dialog.GetCancelButton()); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.HasStarted());
    // The rows are filled with "Pending" without passing through ShowRowStatus, so an empty list
    // means that the run reported nothing.
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(dialog.GetAttempted(), 0u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 2);
    EXPECT_EQ(Received(), 0u);
}

TEST_F(StoreDialogTest, TheTimerStartsTheRunOnceWithoutAClick)
{
    AddServer("PACS", port);
    Queue(1, "PACS");
    WatchedDialog dialog;
    DialogScript script;
    script.Add([&](CDialog&) {
        // RunUntil keeps the event loop turning for up to 20 s, which lets the dialog's timer fire
        // while this step waits. The click that follows must leave the attempted count at 1.
        EXPECT_TRUE(qm::test::RunUntil([&] { return dialog.HasEnded(); }, 20000));
        // A late click on the spent dialog starts nothing more.
        qm::test::ClickWindow(dialog.GetContinueButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.HasStarted());
    EXPECT_EQ(dialog.GetAttempted(), 1u);
    EXPECT_EQ(dialog.GetSucceeded(), 1u);
    EXPECT_EQ(Received(), 1u);
}

TEST_F(StoreDialogTest, AnEmptyQueueClosesTheDialogAtOnce)
{
    // No script is set up: DoModal has to return by itself when there is nothing to send.
    WatchedDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.HasStarted());
    EXPECT_EQ(dialog.GetAttempted(), 0u);
}

TEST_F(StoreDialogTest, ForwardNowRunsTheDialogAndReportsItsCounts)
{
    AddServer("PACS", port);
    Queue(1, "PACS");
    Queue(2, "PACS");
    DialogScript script;
    bool sawRows = false;
    // ForwardPendingImages creates the dialog itself, so the test can reach it only through the
    // reference handed to the script. The row count is taken here, while the dialog is still open.
    script.Add([&](CDialog& shown) {
        auto* dialog = dynamic_cast<CStoreImageDlg*>(&shown);
        ASSERT_NE(dialog, nullptr);
        sawRows = dialog->GetImageList().GetItemCount() == 2;
        qm::test::ClickWindow(dialog->GetContinueButton());
    });
    const ForwardingResult result = ForwardPendingImages(1, nullptr);
    EXPECT_TRUE(sawRows);
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.succeeded, 2u);
    EXPECT_EQ(result.failed, 0u);
    // Both records were settled by this run, which matches the two successes and no failure.
    EXPECT_EQ(result.settled, 2u);
    EXPECT_EQ(Received(), 2u);
}

}  // namespace
}  // namespace store_image_dlg_test
