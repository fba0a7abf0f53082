// Forwarding from the retrieved-images page through its command list: the
// images queued for the storage servers (all of them after Yes when none is
// selected), the per-server entries, and a database that cannot be used.
#include <gtest/gtest.h>

#include "client_database_fixture.h"
#include "peer_support.h"
#include "databases/failed_store_queue.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_commands.h"
#include "utility/last_error.h"
#include "query_page_fixture.h"
#include "test_datasets.h"

namespace qm::test {
namespace {

// Each test follows one path: ShowImages puts three images on the page, Operations opens the sub
// list, ClickCommand presses an entry, and Queued reads the result from the database. Message
// boxes come up during the click, so answers must be filled before it, and boxes cleared so that
// Saw finds only what that click brought.
class ForwardingSelectedImages : public QueryPageFixture {
protected:
    void SetUp() override
    {
        QueryPageFixture::SetUp();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_forwardingInImageMenu = 1;
            f.m_enableImageForwarding = 1;
            f.m_continuouslyForwardImages = 0;
        });
        // The archive takes intraoral images only.
        CKoDicomServerEntry store;
        store.m_name = "Archive";
        store.m_host = "127.0.0.1";
        store.m_port = 11112;
        store.m_enabled = TRUE;
        store.m_serverType = CKoDicomServerEntry::DataStorage;
        // Tag (0008,0060) is the modality. When this server is chosen by name, images 1 and 3 (IO)
        // match the rule and image 2 (PX) does not.
        store.AddRoutingRule(0x00080060, "IO");
        ASSERT_TRUE(theDicomServers().Add(store, FALSE, TRUE));
    }
    CPageViewImages& ShowImages()
    {
        // A test may call this more than once; the dialog is made the first time and used again
        // after that.
        if (!dialog)
            MakeDialog();
        // Making the dialog reads the per-computer forwarding switches.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_forwardingInImageMenu = 1;
            f.m_enableImageForwarding = 1;
            f.m_continuouslyForwardImages = 0;
        });
        for (int i = 1; i <= 3; ++i) {
            // Queued builds the same identifiers from the same prefix and the numbers 1 to 3, so a
            // change here must be made there as well.
            const std::string uid = "1.2.826.0.1.3680043.2.1143.9." + std::to_string(i);
            dialog->GetCurrentImages().Add(
                MakeWrapper({{0x00080060, i == 2 ? "PX" : "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}, {0x00080018, uid.c_str()},
                             {0x00100020, "F1"}, {0x0020000D, "1.2.826.0.1.3680043.2.1143.9"}}));
        }
        dialog->SetViewingMode(TRUE);
        // This function returns a value, and the ASSERT macros of GoogleTest work only in void
        // functions, hence EXPECT.
        EXPECT_TRUE(dialog->ShowPage(CPageViewImages::IDD));
        SettleQuery();
        return *dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage());
    }
    void ClickCommand(COCTRLPGraphicButtonListCtrl& list, UINT id)
    {
        // The index stays -1 when the list has no such command, which the assertion below turns
        // into a failure that prints the ids found.
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        std::string ids;
        for (int i = 0; i < list.GetCount(); ++i)
            ids += std::to_string(list.GetIdAt(i)) + " ";
        // A fatal failure leaves only this helper, not the test that called it. Callers that must
        // stop wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(index, 0) << "command " << id << " in " << ids;
        CRect rect = list.GetEntryScreenRect(index);
        // The entry's rectangle comes in screen coordinates, while Click takes a point in the
        // list's client area.
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        SettleQuery();
    }
    // The sub list is fetched after the click on its parent entry. Tests check the pointer for
    // null before they use it.
    COCTRLPGraphicButtonListCtrl* Operations(CPageViewImages& page)
    {
        ClickCommand(page.GetCommands(), qm::pages::kCommandImageOperations);
        return page.GetCommands().GetSubList(qm::pages::kCommandImageOperations);
    }
    // The three identifiers are looked up one by one, so other entries in the queue do not count
    // and the result lies between 0 and 3.
    int Queued()
    {
        int count = 0;
        for (int i = 1; i <= 3; ++i)
            if (theToStoreDatabase.IsImageQueued(("1.2.826.0.1.3680043.2.1143.9." + std::to_string(i)).c_str()))
                ++count;
        return count;
    }
};

TEST_F(ForwardingSelectedImages, NoSelectionQueuesEveryImageAfterYes)
{
    struct Case {
        int answer;
        // No comes first because nothing in the loop empties the queue: after the Yes round the
        // three images would still be found, and a No round could not expect 0.
        int queued;
    } cases[] = {{IDNO, 0}, {IDYES, 3}};
    for (const Case& c : cases) {
        CPageViewImages& page = ShowImages();
        COCTRLPGraphicButtonListCtrl* operations = Operations(page);
        ASSERT_NE(operations, nullptr);
        // The same id is clicked twice on different lists. On the operations list it opens the sub
        // list, and inside that sub list it is the entry that queues the images.
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandAddToBeForwarded));
        COCTRLPGraphicButtonListCtrl* forward = operations->GetSubList(qm::pages::kCommandAddToBeForwarded);
        ASSERT_NE(forward, nullptr);
        // The per-server entry names the storage server.
        bool listed = false;
        for (int i = 0; i < forward->GetCount(); ++i)
            listed = listed || forward->GetIdAt(i) == qm::pages::kCommandForwardToServerFirst;
        EXPECT_TRUE(listed);
        boxes.clear();
        answers.assign({c.answer});
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*forward, qm::pages::kCommandAddToBeForwarded));
        EXPECT_TRUE(Saw("No Images Were Selected"));
        EXPECT_EQ(Queued(), c.queued) << c.answer;
        EXPECT_EQ(page.Output().WereImagesForwarded() == TRUE, c.queued > 0);
        // ShowImages adds three images on each call, so without this the second round would hold
        // six, with each identifier twice.
        dialog->GetCurrentImages().DeleteAll();
        dialog->ShowPage(129);
        SettleQuery();
    }
}

TEST_F(ForwardingSelectedImages, AnImageTheChosenServerRefusesIsNamedOnce)
{
    CPageViewImages& page = ShowImages();
    COCTRLPGraphicButtonListCtrl* operations = Operations(page);
    ASSERT_NE(operations, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandAddToBeForwarded));
    COCTRLPGraphicButtonListCtrl* forward = operations->GetSubList(qm::pages::kCommandAddToBeForwarded);
    ASSERT_NE(forward, nullptr);
    boxes.clear();
    texts.clear();
    answers.assign({IDYES});
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*forward, qm::pages::kCommandForwardToServerFirst));
    ASSERT_TRUE(Saw("Formward Images"));
    const std::string text = texts.back();
    EXPECT_NE(text.find("WARNING! Not all images could be added to the list of images to forward."), std::string::npos);
    // The reasons begin after the first blank line, and the 2 skips both of its line breaks. With
    // one refused image there is one reason, so no further line break may follow.
    const std::string reasons = text.substr(text.find("\n\n") + 2);
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), '\n'), 0) << reasons;  // one line
    EXPECT_NE(reasons.find("'Archive' does not accept this image"), std::string::npos) << reasons;
    // Images 1 and 3 are queued; the refusal of image 2 does not hold them back.
    EXPECT_EQ(Queued(), 2);
}

// Forward Now over storescp: the warning that not all could be forwarded
// comes when an image failed, not because an earlier failure was sent again
// and left the list of failures.
TEST_F(ForwardingSelectedImages, ForwardNowWarnsOnlyWhenAnImageFailed)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "storescp (dcmtk)");
    qm::test::TempFolder received{"qm-forward-now-in"};
    // The listener helper takes the port by reference, and the value it leaves here is what the
    // reachable round connects to.
    int port = 0;
    const auto peer = client_test::StartListener(
        [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
        port);
    ASSERT_TRUE(peer) << "storescp did not start";
    struct Case {
        bool reachable;
        bool warned;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reachable ? "peer reachable" : "peer unreachable");
        DicomServerList& servers = theDicomServers();
        // SetUp and the round before each leave an Archive entry, so it is removed before its
        // replacement of the same name goes in. The new entry has no routing rule.
        servers.Remove(servers.IndexOf(servers.FindByName("Archive")), FALSE);
        // For the unreachable round the entry points at a free port, where nothing listens.
        CKoDicomServerEntry store = client_test::ServerAt(c.reachable ? port : qm::test::FreeLoopbackPort());
        store.m_name = "Archive";
        store.m_serverType = CKoDicomServerEntry::DataStorage;
        store.m_forwardingTarget = TRUE;
        ASSERT_TRUE(servers.Add(store, FALSE, TRUE));
        CPageViewImages& page = ShowImages();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_resubmitFailedStores = 1;
            f.m_resubmitAttempts = 5;
            f.m_resubmitDelay = 0;
        });
        // The datasets carry the same identifiers as the wrappers on the page, so the command
        // finds stored images to send. The second round adds the three again and this must still
        // succeed.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(theImageDatabase.AddImage(
                client_test::MakeDataset("1.2.826.0.1.3680043.2.1143.9." + std::to_string(i), "IO")))
                << OSPLastError.GetString();
        // The first image could not be sent before: a failure that is sent again.
        ASSERT_TRUE(theFailedStoresDatabase.AddFailure("1.2.826.0.1.3680043.2.1143.9.1", "Archive",
                                                       CKRMDatabaseFailedStores::UnableToConnect,
                                                       "The image server 'Archive' could not be reached", 1));
        COCTRLPGraphicButtonListCtrl* operations = Operations(page);
        ASSERT_NE(operations, nullptr);
        boxes.clear();
        answers.assign({IDYES});
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandForwardNow));
        EXPECT_TRUE(Saw("No Images Were Selected"));
        const size_t arrived = static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(received.path()), std::filesystem::directory_iterator()));
        EXPECT_EQ(arrived, c.reachable ? 3u : 0u) << peer->Output();
        // When the peer answers, the earlier failure of image 1 is sent again and leaves the list,
        // giving 0. When it does not, the count is 3 and not 4, so image 1 is not listed twice.
        EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), c.reachable ? 0 : 3);
        EXPECT_EQ(Saw("Forward Images"), c.warned) << ::testing::PrintToString(texts);
        // The arrived files are removed so that the next round counts from an empty folder.
        for (const auto& entry : std::filesystem::directory_iterator(received.path()))
            std::filesystem::remove(entry.path());
        LONG cursor = -1;
        _KRMFailedStoreRecord record;
        // Record numbers are gathered first and deleted after the walk, so the cursor does not
        // move over a list that is changing. Leftover records would spoil the next count.
        std::vector<LONG> failed;
        if (theFailedStoresDatabase.GetFirst(cursor))
            while (theFailedStoresDatabase.GetNextRecord(cursor, &record))
                failed.push_back(record.recordNumber);
        for (LONG number : failed)
            theFailedStoresDatabase.DeleteRecord(number);
        dialog->GetCurrentImages().DeleteAll();
        dialog->ShowPage(129);
        SettleQuery();
    }
}

TEST_F(ForwardingSelectedImages, AnUnusableDatabaseQueuesNothing)
{
    CPageViewImages& page = ShowImages();
    COCTRLPGraphicButtonListCtrl* operations = Operations(page);
    ASSERT_NE(operations, nullptr);
    // The database is closed only after the page and its sub list are open, so it is the command
    // itself that meets the closed database.
    thePatientsDatabase.Close();
    boxes.clear();
    // Yes is supplied although no question is expected. Should the question appear, a No could not
    // be what keeps the queue empty.
    answers.assign({IDYES});
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, qm::pages::kCommandForwardNow));
    EXPECT_TRUE(Saw("Invalid Database Access"));
    EXPECT_FALSE(Saw("No Images Were Selected"));
    EXPECT_EQ(Queued(), 0);
}

}  // namespace
}  // namespace qm::test
