// The forwarding selection dialog, offscreen, over a scratch image database
// and server list: nodes opened by double clicks, boxes checked by clicks,
// OK's checks read back. QM_UI_DOC_DIR=docs writes
// docs/select-images-for-forwarding.png.
#include "dicom_client/select_for_storage_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "client_database_fixture.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/server_list.h"
#include "peer_support.h"
#include "select_for_storage_clicks.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace {

using qm::test::DialogScript;

// The tests run the real dialog modally, with a scripted step that clicks in it, and then read the
// selections it leaves behind. Images and servers are added first, Run starts DoModal, and the
// step works on the dialog from inside that loop. Message boxes are caught by a hook and collected
// in boxes instead of being shown. The dialog is a member so that its selected images and servers
// can still be read after Run returns, and a second run in the same test needs a new one.
class SelectForStorageTest : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        // The application object must exist before DoModal creates windows.
        qm::platform::ui::EnsureApplication();
        ClientDatabaseTest::SetUp();
    }
    void TearDown() override
    {
        // The server list is shared by the whole process, so entries left here would appear in the
        // next test's dialog.
        theDicomServers().Clear();
        ClientDatabaseTest::TearDown();
    }
    std::string AddImage(int number, const char* date)
    {
        // The number is the last part of the UID, so it must differ for each image within a test.
        // The date replaces the study date, which decides the year, month and day the image is
        // listed under: 20240315 goes to 2024, March 2024.
        const std::string uid = "1.2.826.0.1.3680043.9.7.45." + std::to_string(number);
        Ko::Dicom::Dataset dataset = client_test::MakeDataset(uid, "CR");
        SetDicomString(dataset, 0x00080020, date, TRUE);
        EXPECT_TRUE(theImageDatabase.AddImage(dataset));
        return uid;
    }
    // The type decides whether the dialog lists the server, and target whether its box starts out
    // checked.
    void AddServer(const char* name, uint32_t type, BOOL target)
    {
        CKoDicomServerEntry server = client_test::ServerAt(104);
        server.m_name = name;
        server.m_serverType = type;
        server.m_forwardingTarget = target;
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    }
    static HTREEITEM Find(COCTRLPTreeViewCtrl& tree, HTREEITEM parent, const char* text)
    {
        return qm::test::FindTreeRow(tree, parent, text);
    }
    static std::vector<std::string> Texts(COCTRLPTreeViewCtrl& tree, HTREEITEM parent, int column)
    {
        std::vector<std::string> texts;
        // Reads the direct children only, in displayed order, and leaves out rows that the tree
        // marks as cell items.
        for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row))
            if (!tree.IsCellItem(row))
                texts.push_back(tree.GetItemText(row, column).GetString());
        return texts;
    }
    static void Open(COCTRLPTreeViewCtrl& tree, HTREEITEM row) { qm::test::OpenTreeRow(tree, row); }
    static void CheckBox(COCTRLPTreeViewCtrl& tree, HTREEITEM row) { qm::test::CheckTreeRow(tree, row); }
    // Runs the dialog; the step acts in it (and ends it, else Cancel does).
    int Run(const std::function<void(CSelectForStorageDlg&)>& step, const char* picture = nullptr)
    {
        DialogScript script;
        // Each box is recorded as "caption: text" and answered with OK at once, since nobody is
        // there to close it.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        // Queued before DoModal, which doesn't return until the dialog ends.
        script.Add([&](CDialog&) {
            step(*dialog);
            const char* docs = std::getenv("QM_UI_DOC_DIR");
            // Drawn after the step, so the picture shows the checks the step made. Without a
            // picture name or the variable nothing is written.
            if (picture && docs && *docs) {
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/" + picture));
            }
            // A step that leaves the dialog open would keep DoModal from returning. This is also
            // where IDCANCEL comes from when OK was refused.
            if (!dialog->HasEnded())
                qm::test::ClickWindow(dialog->m_cancel);
        });
        return static_cast<int>(dialog->DoModal());
    }
    std::unique_ptr<CSelectForStorageDlg> dialog = std::make_unique<CSelectForStorageDlg>();
};

TEST_F(SelectForStorageTest, NothingToPickAsksForImagesThenForServers)
{
    AddServer("Worklist", CKoDicomServerEntry::Worklist, TRUE);  // no storage server
    std::vector<std::string> tree, servers;
    const int result = Run([&](CSelectForStorageDlg& d) {
        tree = Texts(d.m_tree, TVI_ROOT, 0);
        for (int i = 0; i < d.m_servers.GetItemCount(); ++i)
            servers.push_back(d.m_servers.GetItemText(i, 0).GetString());
        qm::test::ClickWindow(d.m_ok);
        EXPECT_FALSE(d.HasEnded());
    });
    EXPECT_EQ(result, IDCANCEL);
    // An empty database or server list still shows one row of explanation, so a list is never
    // without rows here.
    EXPECT_EQ(tree, std::vector<std::string>{"<No images>"});
    EXPECT_EQ(servers, std::vector<std::string>{"<No Data Storage Servers Specified>"});
    // Both selections are missing, yet only one box appears: images are asked for first and the
    // server check is not reached.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No Images Were Selected: You must select at least one image before continuing.");

    // With images but the only row of the server list carrying no server.
    AddImage(1, "20240315");
    // Without this the box from the first run would be counted again.
    boxes.clear();
    dialog = std::make_unique<CSelectForStorageDlg>();
    Run([&](CSelectForStorageDlg& d) {
        CheckBox(d.m_tree, Find(d.m_tree, TVI_ROOT, "2024"));
        // Row 0 is the explanation row. Its box can be checked, but that must not count as
        // choosing a server.
        d.m_servers.SetCheck(0, TRUE);
        qm::test::ClickWindow(d.m_ok);
        EXPECT_FALSE(d.HasEnded());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No Servers Were Selected: You must select at least one server before continuing.");
}

TEST_F(SelectForStorageTest, ACheckedYearSelectsItsImagesUnopened)
{
    AddServer("Alpha", CKoDicomServerEntry::DataStorage, TRUE);
    AddServer("Beta", CKoDicomServerEntry::DataStorage, FALSE);
    AddServer("Worklist", CKoDicomServerEntry::Worklist, TRUE);
    // Two images on 15 March and one on 20 March give day counts of 2 and 1 and a year count of 3;
    // the 2023 image has to stay out of the selection.
    const std::string a = AddImage(1, "20240315"), b = AddImage(2, "20240315"), c = AddImage(3, "20240320");
    AddImage(4, "20230701");
    std::vector<std::string> years, counts, months, days, servers;
    std::vector<BOOL> checked;
    const int result = Run(
        [&](CSelectForStorageDlg& d) {
            years = Texts(d.m_tree, TVI_ROOT, 0);
            counts = Texts(d.m_tree, TVI_ROOT, 1);
            const HTREEITEM year = Find(d.m_tree, TVI_ROOT, "2024");
            months = Texts(d.m_tree, year, 0);
            days = Texts(d.m_tree, Find(d.m_tree, year, "March 2024"), 1);
            for (int i = 0; i < d.m_servers.GetItemCount(); ++i) {
                servers.push_back(d.m_servers.GetItemText(i, 0).GetString());
                checked.push_back(d.m_servers.GetCheck(i));
            }
            // The year was never opened, so its three images must be gathered from the check on
            // the year alone.
            CheckBox(d.m_tree, year);
            qm::test::ClickWindow(d.m_ok);
        },
        "select-images-for-forwarding.png");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(years, (std::vector<std::string>{"2023", "2024"}));
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(months, std::vector<std::string>{"March 2024"});
    EXPECT_EQ(days, (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(servers, (std::vector<std::string>{"Alpha", "Beta"}));
    // The starting checks follow the forwarding target flag: Alpha has it, Beta doesn't. The
    // Worklist server has it too but is not listed, because its type is not storage.
    EXPECT_EQ(checked, (std::vector<BOOL>{TRUE, FALSE}));
    // Collected in a set, as the order in which the images are gathered is not part of the test.
    std::set<std::string> images;
    for (DWORD i = 0; i < dialog->m_selectedImages.GetSize(); ++i)
        images.insert(dialog->m_selectedImages[i].GetString());
    EXPECT_EQ(images, (std::set<std::string>{a, b, c}));
    ASSERT_EQ(dialog->m_selectedServers.GetSize(), 1);
    EXPECT_STREQ(dialog->m_selectedServers[0], "Alpha");
}

TEST_F(SelectForStorageTest, AnOpenedDayListsItsImagesAndADeletedOneWithDashes)
{
    AddServer("Alpha", CKoDicomServerEntry::DataStorage, TRUE);
    const std::string kept = AddImage(1, "20230701"), gone = AddImage(2, "20230701");
    AddImage(3, "20230702");
    std::vector<std::string> uids, ids, goneRow;
    const int result = Run([&](CSelectForStorageDlg& d) {
        // Deleted from inside the step, when the dialog has already built its tree. Deleted before
        // Run, the image would not be listed at all.
        ASSERT_TRUE(theImageDatabase.DeleteImage(gone.c_str(), FALSE));
        COCTRLPTreeViewCtrl& tree = d.m_tree;
        Open(tree, Find(tree, TVI_ROOT, "2023"));
        const HTREEITEM month = Find(tree, Find(tree, TVI_ROOT, "2023"), "July 2023");
        Open(tree, month);
        // Looked up only after the month was opened. The label has no leading zero, so 20230701
        // reads "1 July 2023".
        const HTREEITEM day = Find(tree, month, "1 July 2023");
        Open(tree, day);
        uids = Texts(tree, day, 0);
        ids = Texts(tree, day, 1);
        const HTREEITEM goneNode = Find(tree, day, gone.c_str());
        // Columns 1 to 8 are the eight dashes expected below; column 0 still shows the UID, which
        // is how the row is found.
        for (int c = 1; c < 9; ++c)
            goneRow.push_back(tree.GetItemText(goneNode, c).GetString());
        // One image is checked rather than its day, so neither the deleted image beside it nor the
        // one of 2 July may be selected.
        CheckBox(tree, Find(tree, day, kept.c_str()));
        qm::test::ClickWindow(d.m_ok);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(uids, (std::vector<std::string>{kept, gone}));
    EXPECT_EQ(ids[0], "P-1");
    EXPECT_EQ(goneRow, std::vector<std::string>(8, "-"));
    ASSERT_EQ(dialog->m_selectedImages.GetSize(), 1u);
    EXPECT_STREQ(dialog->m_selectedImages[0], kept.c_str());
}

}  // namespace
