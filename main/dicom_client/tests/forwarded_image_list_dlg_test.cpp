// The images-to-be-forwarded dialog, offscreen, over a scratch to-store
// queue and image database: rows clicked, Remove pressed and its questions
// answered, an image previewed. QM_UI_DOC_DIR=docs writes
// docs/images-to-be-forwarded.png.
#include "dicom_client/forwarded_image_list_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "client_database_fixture.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "peer_support.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace forwarded_image_list_dlg_test {
namespace {

using qm::test::DialogScript;

// The other UIDs are built on this one: the series is kStudy + ".1" and image 30 is kStudy +
// ".1.30".
const std::string kStudy = "1.2.826.0.1.3680043.9.7.44";

class ForwardedImageListTest : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        // The UI application is set up before the fixture, so it is there by the time a test opens
        // a dialog.
        qm::platform::ui::EnsureApplication();
        ClientDatabaseTest::SetUp();
    }
    void TearDown() override
    {
        // theConfiguration outlives the test, and resetting it here also covers a test that a
        // failed ASSERT ended early.
        theConfiguration.m_autoPurgeAfterForward = 0;
        ClientDatabaseTest::TearDown();
    }
    // An image of the database, queued for the server.
    std::string QueueStoredImage(int number, const char* server)
    {
        const auto file = client_test::MakeImage(images.path(), "Doe^Jane", kStudy, 1, number);
        EXPECT_TRUE(theImageDatabase.AddImageFromFile(file.c_str()));
        // This must equal the UID MakeImage gives the image for series 1 and this number, since
        // the queue is handed nothing but the UID to refer to the stored image.
        const std::string uid = kStudy + ".1." + std::to_string(number);
        EXPECT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), server, nullptr, 0));
        return uid;
    }
    static std::vector<std::string> Column(COCTRLPTreeViewCtrl& list, int column)
    {
        std::vector<std::string> rows;
        // Walks the top-level rows from first to last, so the result has the order of the list and
        // index 0 is the top row.
        for (HTREEITEM row = list.GetChildItem(TVI_ROOT); row; row = list.GetNextSiblingItem(row))
            rows.push_back(list.GetItemText(row, column).GetString());
        return rows;
    }
    static HTREEITEM RowOf(COCTRLPTreeViewCtrl& list, const std::string& uid)
    {
        // Column 0 holds the image UID, which identifies a row. The result is null when no row
        // carries it.
        for (HTREEITEM row = list.GetChildItem(TVI_ROOT); row; row = list.GetNextSiblingItem(row))
            if (list.GetItemText(row, 0).GetString() == uid)
                return row;
        return nullptr;
    }
    static CPoint PointOfRow(COCTRLPTreeViewCtrl& list, HTREEITEM row)
    {
        // The layout is brought up to date first, because the hit tests below depend on where the
        // rows are placed.
        COCTRLPTreeCtrl& body = list.GetBodyTree();
        body.EnsureLayout();
        CRect client;
        body.GetClientRect(client);
        // Probes downwards at x = 40, one pixel at a time, until the row is hit, then goes 2
        // pixels further to be clear of its edge: a row first hit at y = 20 gives (40, 22). The
        // search ends at the client area, so a row scrolled out of view counts as a failure.
        for (int y = 0; y < client.bottom; ++y)
            if (body.HitTest(40, y, nullptr) == row)
                return CPoint(40, y + 2);
        ADD_FAILURE() << "row not on the list";
        return CPoint(0, 0);
    }
    void ClickRow(CForwardedImageListDlg& dialog, const std::string& uid)
    {
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        // A failed ASSERT leaves only this method; the test that called it goes on, so tests check
        // the button's state for themselves.
        const HTREEITEM row = RowOf(list, uid);
        ASSERT_NE(row, nullptr) << uid;
        qm::test::Click(list.GetBodyTree(), PointOfRow(list, row));
        // The list posts its notifications.
        qm::test::RunUntil([&] { return dialog.GetRemoveButton().IsWindowEnabled() != FALSE; }, 2000);
    }
    // Runs the dialog; the step acts in it, then Done closes it.
    void Run(const std::function<void(CForwardedImageListDlg&)>& step, const char* picture = nullptr)
    {
        CForwardedImageListDlg dialog;
        DialogScript script;
        // The hook records each question and takes the answers from the front: with {IDYES, IDNO}
        // the first question gets Yes and the second No. Once the list is empty every question
        // gets Yes.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answers.empty() ? IDYES : [this] {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }();
        });
        // The step is queued before DoModal, which does not return until the dialog closes. Done
        // is clicked after the step, as nothing else here would end the modal loop.
        script.Add([&](CDialog&) {
            step(dialog);
            const char* docs = std::getenv("QM_UI_DOC_DIR");
            // The picture is written only if the caller named one and the variable is set and not
            // empty. It is taken after the step and shows the dialog as the step left it.
            if (picture && docs && *docs) {
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/" + picture));
            }
            qm::test::ClickWindow(dialog.GetDoneButton());
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Nothing left in the script proves that the step ran; otherwise a dialog that closed
        // early would go unnoticed.
        EXPECT_EQ(script.Left(), 0u);
    }
    // FindRecord gives -1 for a UID that is not in the queue.
    bool Queued(const std::string& uid) { return theToStoreDatabase.FindRecord(uid.c_str()) != -1; }

    qm::test::TempFolder images{"qm-forward-list-images"};
    std::vector<int> answers;
};

TEST_F(ForwardedImageListTest, RowsShowTheImagesRecordAndADashForAMissingImage)
{
    const std::string stored = QueueStoredImage(1, "PACS");
    const std::string gone = kStudy + ".9.9";
    // This UID is queued without an image of that UID having been added, and queueing still
    // succeeds. The row must appear nevertheless, after the stored image.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(gone.c_str(), "Archive", nullptr, 0));
    std::vector<std::vector<std::string>> columns;
    // Starts as true so that the check at the end fails if the step never sets it.
    bool removeEnabled = true;
    Run(
        [&](CForwardedImageListDlg& dialog) {
            // The texts are copied out while the dialog is open, because it is destroyed when Run
            // returns.
            for (int c = 0; c < 12; ++c)
                columns.push_back(Column(dialog.GetList(), c));
            removeEnabled = dialog.GetRemoveButton().IsWindowEnabled();
        },
        "images-to-be-forwarded.png");
    // An ASSERT, since the lines below index rows 0 and 1 and need both to be there.
    ASSERT_EQ(columns[0], (std::vector<std::string>{stored, gone}));
    EXPECT_EQ(columns[1], (std::vector<std::string>{"PACS", "Archive"}));
    EXPECT_EQ(columns[2][0], "ID-Doe");
    EXPECT_EQ(columns[3][0], "Doe, Jane");
    EXPECT_EQ(columns[5][0], "OT");
    EXPECT_FALSE(columns[7][0].empty());  // the file's size
    EXPECT_EQ(columns[8][0], "S1");
    EXPECT_EQ(columns[9][0], kStudy);
    EXPECT_EQ(columns[10][0], kStudy + ".1");
    EXPECT_NE(columns[11][0].find(".DIC"), std::string::npos) << columns[11][0];
    // For the missing image the columns from 2 to 10 stay empty, and only the file column shows
    // the dash.
    for (int c = 2; c < 11; ++c)
        EXPECT_EQ(columns[c][1], "") << c;
    EXPECT_EQ(columns[11][1], "-");
    EXPECT_FALSE(removeEnabled);
}

TEST_F(ForwardedImageListTest, RemoveAsksTwiceWhenImagesArePurgedAutomatically)
{
    struct Case {
        int autoPurge;
        std::vector<int> answers;
        size_t questions;
        bool removed;
    };
    // With auto-purge off one answer decides. With it on a second question follows a Yes, and a No
    // to that one still keeps the image in the queue.
    const Case cases[] = {
        {0, {IDYES}, 1, true},
        {0, {IDNO}, 1, false},
        {1, {IDYES, IDYES}, 2, true},
        {1, {IDYES, IDNO}, 2, false},
    };
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        theConfiguration.m_autoPurgeAfterForward = c.autoPurge;
        boxes.clear();
        answers = c.answers;
        // Each case takes two new numbers, 10 and 11, then 12 and 13, up to 17, so no case meets
        // an image of an earlier one. The second image is never clicked and has to stay queued
        // whatever the answers are.
        const std::string uid = QueueStoredImage(number++, "PACS");
        const std::string other = QueueStoredImage(number++, "PACS");
        bool enabled = false;
        Run([&](CForwardedImageListDlg& dialog) {
            ClickRow(dialog, uid);
            enabled = dialog.GetRemoveButton().IsWindowEnabled();
            qm::test::ClickWindow(dialog.GetRemoveButton());
        });
        EXPECT_TRUE(enabled);
        // Must hold before boxes[1] is read below.
        ASSERT_EQ(boxes.size(), c.questions);
        if (c.questions == 2) {
            EXPECT_NE(boxes[1].find("Auto-Purging of images has been enabled."), std::string::npos);
        }
        EXPECT_EQ(Queued(uid), !c.removed);
        EXPECT_TRUE(Queued(other));
        // Empties the queue for the next case, whose list then shows only its own two rows.
        theToStoreDatabase.DeleteImage(uid.c_str());
        theToStoreDatabase.DeleteImage(other.c_str());
    }
}

TEST_F(ForwardedImageListTest, ADoubleClickPreviewsTheImageInAWindowOfTheDialog)
{
    const std::string first = QueueStoredImage(30, "PACS");
    const std::string second = QueueStoredImage(31, "PACS");
    bool shown = false, replaced = false;
    CWnd* afterFirst = nullptr;
    Run([&](CForwardedImageListDlg& dialog) {
        COCTRLPTreeViewCtrl& list = dialog.GetList();
        qm::test::DoubleClick(list.GetBodyTree(), PointOfRow(list, RowOf(list, first)));
        // The preview may open some time after the double click, so the test lets events run for
        // up to 5 seconds until it is there.
        qm::test::RunUntil([&] { return dialog.GetPreview() != nullptr; }, 5000);
        afterFirst = dialog.GetPreview();
        shown = afterFirst && afterFirst->IsWindowVisible();
        CString title;
        if (afterFirst)
            afterFirst->GetWindowText(title);
        EXPECT_EQ(std::string(title.GetString()), first);
        qm::test::DoubleClick(list.GetBodyTree(), PointOfRow(list, RowOf(list, second)));
        // Waits for the title and not for a new pointer: the title tells which image is shown,
        // while a preview already exists from the first double click.
        qm::test::RunUntil(
            [&] {
                CString now;
                if (dialog.GetPreview())
                    dialog.GetPreview()->GetWindowText(now);
                return now == second.c_str();
            },
            5000);
        replaced = dialog.GetPreview() != nullptr;
        int previews = 0;
        EnumWindows(
            [](HWND window, LPARAM count) -> BOOL {
                // The callback captures nothing, as EnumWindows takes a plain function pointer, so
                // the counter travels through the LPARAM. Returning TRUE keeps the enumeration
                // going.
                CWnd* wnd = CWnd::FromHandle(window);
                CString title;
                if (wnd && wnd->IsWindowVisible()) {
                    wnd->GetWindowText(title);
                    // The prefix is kStudy + ".1.3" and fits the titles of both images, 30 and 31.
                    // A first preview left open beside the second would make the count 2.
                    if (title.Find("1.2.826.0.1.3680043.9.7.44.1.3") == 0)
                        ++*reinterpret_cast<int*>(count);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&previews));
        EXPECT_EQ(previews, 1);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(replaced);
}

}  // namespace
}  // namespace forwarded_image_list_dlg_test
