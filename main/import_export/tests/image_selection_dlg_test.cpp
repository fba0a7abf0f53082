// The image selection dialog over images written by pydicom and added to a
// real image database: the columns for 1, 5 and 0 images; OK without a
// selection; the ghost and retake toggles saved to the file (dcmdump) and
// the database, with their audit events at a Python audit trail server;
// deletion under the three policies and both confirmations, the last image
// closing the dialog, and a failed database deletion leaving everything as
// it was; operation mode; the screenshot docs/image-selection.png.
#include <gtest/gtest.h>

#include "audit_listener.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/image_file_paths.h"
#include "dicom_client/fall_bin.h"
#include "dicom_adapters/dicom_values.h"
#include "editing_test_support.h"
#include "imaging_ui/thumbnail_button.h"
#include "import_export_interface/image_selection.h"
#include "import_export/image_selection_dlg.h"
#include "import_export/install.h"
#include "shell/validation_box_dlg.h"
#include "testsupport/event_loop.h"

namespace qm::test::image_selection_dlg_test {
namespace {

namespace fs = std::filesystem;
using Dlg = CImageSelectionDlg;

// Drives the real dialog the way an operator does: images are written, handed over by pointer, and
// a callback clicks in the shown window while it runs modally. Results are then read where they
// end up, in the dialog's fields, the recorded message boxes, the stored file, the image database
// and the audit listener. AddImages must run before Borrow, and Borrow before the modal run. The
// audit fixture builds on the plain one and keeps a live connection to the listener during its
// tests.
class ImageSelectionTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        RequireEditingPeers();
        qm::platform::ui::EnsureApplication();
        // The base fixture saves the configuration here, so the settings below have to follow it.
        // Set earlier, they would be saved as the state to restore and leak into later tests.
        ImportExportTest::SetUp();
        theConfiguration.m_imageTypeNeedsPermission = 0;
        theConfiguration.m_imageDeletionNeedsPermission = 0;
        theConfiguration.m_requireRetakeReasons = 0;
        theConfiguration.m_imageDeletionAction = 1;
        theConfiguration.m_autoSaveToFallBin = 0;
        theConfiguration.m_enableAuditTrails = 0;
    }

    // Images "1.2.826.0.1.3680043.9.7777.60.<n>", stored in the database
    // when asked, each wrapper pointing at its stored file.
    void AddImages(int count, bool stored)
    {
        // Counting starts at 1 while the strip and the owner list count from 0: image n sits at
        // index n - 1. With two images, cell 1 shows the UID ending in .60.2.
        for (int n = 1; n <= count; ++n) {
            const std::string uid = "1.2.826.0.1.3680043.9.7777.60." + std::to_string(n);
            const fs::path file = folder / (std::to_string(n) + ".dcm");
            WriteCorrectionImage(file, {"SOPInstanceUID=" + uid, "InstanceNumber=" + std::to_string(n)});
            if (stored) {
                // ASSERT macros need a void function, and a failure leaves only this helper, not
                // the test that called it.
                ASSERT_TRUE(theImageDatabase.AddImageFromFile(file.c_str())) << uid;
            }
            CKoDicomImageWrapper* wrapper = owner.AddFromFile(file.c_str());
            ASSERT_NE(wrapper, nullptr);
            ResolveImageFilePath(wrapper);
        }
    }
    void Borrow(Dlg& dialog)
    {
        // The dialog gets the same wrapper pointers that owner holds. The fixture outlives any
        // dialog made in a test body, so the pointers stay valid until the dialog is gone.
        for (INT_PTR i = 0; i < owner.GetCount(); ++i)
            dialog.m_images.Add(owner[i]);
        // Gives the dialog the list behind its images, so that a deletion can take the wrapper out
        // of owner too. The deletion tests look for it there.
        dialog.m_ownerList = &owner;
    }
    // Clicks the cell once the strip has laid its entries out, and waits
    // for the selection: under load the first layout comes late.
    static void ClickThumbnail(Dlg& dialog, int cell)
    {
        COIPThumbnailCtrl& strip = dialog.GetStrip();
        // The cell has to exist, be visible and be wider than 20 pixels before it is clicked, as a
        // valid layout alone does not tell whether this cell has its place yet.
        ASSERT_TRUE(RunUntil(
            [&] {
                return strip.IsLayoutValid() && strip.GetCell(cell) && strip.GetCell(cell)->IsWindowVisible() &&
                       strip.GetCell(cell)->GetWidget()->width() > 20;
            },
            10000));
        // The selection is tested before each click, so a cell that is already selected gets none.
        // A missed click is repeated, up to three in all, with two seconds for each to take
        // effect.
        for (int attempt = 0; attempt < 3 && !strip.IsSelected(cell); ++attempt) {
            ClickButton(*strip.GetCell(cell));
            RunUntil([&] { return strip.IsSelected(cell) != FALSE; }, 2000);
        }
        ASSERT_TRUE(strip.IsSelected(cell));
    }
    static fs::path Stored(const std::string& uid)
    {
        // Asks the database for the path instead of using the one AddImages wrote to, so the dumps
        // read the file that the database entry leads to.
        return fs::path(CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid.c_str()).GetString());
    }

    // Lies outside the data folder, so StartAgain does not empty it; each row of a table writes
    // 1.dcm, 2.dcm and so on again under the same names.
    TempFolder folder{"qm-selection"};
    // Declared after folder and therefore destroyed before it, so the wrappers go first and the
    // folder with their source files after them.
    CKoDicomImageWrapperList owner;
};

TEST_F(ImageSelectionTest, ColumnsFollowTheNumberOfImages)
{
    // One image gets one column, five images get four and so need a second row, and an empty
    // dialog still keeps room for two.
    const struct {
        int images;
        int columns;
    } cases[] = {{1, 1}, {5, 4}, {0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.images);
        // Without this the second row would borrow six images, the one left from the first row and
        // its own five. The earlier dialog is out of scope by now, so nothing still points at the
        // deleted wrappers.
        owner.DeleteAll();
        AddImages(c.images, false);
        Dlg dialog;
        Borrow(dialog);
        RunModal<Dlg>(dialog, [&](Dlg& shown) {
            EXPECT_EQ(shown.GetColumns(), c.columns);
            EXPECT_EQ(shown.GetStrip().GetColumns(), c.columns);
            EXPECT_EQ(shown.GetStrip().GetEntryCount(), c.images);
            CRect strip;
            shown.GetStrip().GetWindowRect(&strip);
            // The strip is as wide as its columns laid side by side as squares of its full height:
            // at four columns, a height of 150 pixels asks for a width of 600.
            EXPECT_EQ(strip.Width(), strip.Height() * c.columns);
            ClickButton(Item(shown, IDCANCEL));
        });
    }
}

TEST_F(ImageSelectionTest, OkNeedsASelectionAndGivesItsIndex)
{
    AddImages(3, false);
    Dlg dialog;
    Borrow(dialog);
    dialog.m_informationText = "Please select which image should be the primary image for this entry";
    EXPECT_EQ(RunModal<Dlg>(dialog,
                            [&](Dlg& shown) {
                                EXPECT_EQ(TextOf(shown.GetInformation()),
                                          "Please select which image should be the primary image for this entry");
                                // Nothing is selected yet, so this click must bring up the message
                                // box and leave the dialog running. No answer is scripted, so the
                                // hook replies with the box's default button.
                                ClickButton(Item(shown, IDOK));
                                EXPECT_FALSE(shown.HasEnded());
                                ClickThumbnail(shown, 2);
                                ClickButton(Item(shown, IDOK));
                            }),
              IDOK);
    // Exactly one box for two clicks on OK: the second one, made with a selection, raised none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Image Selection: You must select an image that is to be used or click on the Cancel button.");
    // Zero-based, so 2 is the third image. Picking an image does not by itself count as a change.
    EXPECT_EQ(dialog.m_selectedIndex, 2);
    EXPECT_FALSE(dialog.m_changed);
}

TEST_F(ImageSelectionTest, OperationModeHasNoImageButtonsAndOkAlwaysCloses)
{
    AddImages(2, false);
    Dlg dialog;
    Borrow(dialog);
    dialog.m_operationMode = TRUE;
    // Under this policy the delete button is otherwise visible, so finding it hidden below can be
    // put down to the operation mode.
    theConfiguration.m_imageDeletionPolicy = 2;
    EXPECT_EQ(RunModal<Dlg>(dialog,
                            [&](Dlg& shown) {
                                EXPECT_FALSE(shown.GetGhostButton().IsWindowVisible());
                                EXPECT_FALSE(shown.GetRetakeButton().IsWindowVisible());
                                EXPECT_FALSE(shown.GetDeleteButton().IsWindowVisible());
                                // No thumbnail has been clicked. In picking mode the same click is
                                // refused with a message; here it has to close the dialog without
                                // one.
                                ClickButton(Item(shown, IDOK));
                            }),
              IDOK);
    EXPECT_TRUE(boxes.empty());
}

// Runs the audit trail against a listener of its own. StartAgain calls the virtual SetUp and
// TearDown, so each row of a table also stops and restarts the audit trail, while the listener
// member lives on and keeps collecting packets.
class ImageSelectionAuditTest : public ImageSelectionTest {
protected:
    void SetUp() override
    {
        ImageSelectionTest::SetUp();
        // A failed assertion or a skip inside the base SetUp returns only from that function.
        // Without this check the audit trail would be started on a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        theConfiguration.m_enableAuditTrails = 1;
        theConfiguration.m_auditTrailMode = 0;
        theConfiguration.m_auditTrailAddress = "127.0.0.1";
        theConfiguration.m_showAuditTrailWindow = 0;
        // The queue is pointed at the scratch folder before it is cleared and before the audit
        // trail starts, so events left over from elsewhere cannot add to the packet counts.
        theAuditTrailSendQueue.SetCachePath((data / "WS_AuditTrailCache.DAT").c_str());
        theAuditTrailSendQueue.Clear();
        theConfiguration.m_auditTrailPort = listener.Port();
        ASSERT_TRUE(theAuditTrail.Start());
        // The test body must not begin before the connection stands, since the tests count the
        // packets that arrive.
        ASSERT_TRUE(RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000)) << listener.Output();
    }
    void TearDown() override
    {
        // The audit trail stops while its settings and cache folder are still in place; the base
        // TearDown puts the old configuration back.
        theAuditTrail.Stop();
        theAuditTrailSendQueue.Clear();
        ImageSelectionTest::TearDown();
    }
    std::vector<Packet> WaitForPackets(size_t count)
    {
        // Waits for at least count packets and returns whatever has arrived since the listener
        // started, so callers compare the exact size themselves. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(RunUntil([&] { return listener.Packets().size() >= count; }, 30000)) << listener.Output();
        return listener.Packets();
    }
    AuditListener listener{"read"};
};

TEST_F(ImageSelectionAuditTest, TogglesAreSavedToFileAndDatabaseAndAudited)
{
    AddImages(2, true);
    const std::string uid = "1.2.826.0.1.3680043.9.7777.60.2";
    ASSERT_TRUE(fs::exists(Stored(uid)));
    Dlg dialog;
    Borrow(dialog);
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        ClickThumbnail(shown, 1);
        ClickButton(shown.GetGhostButton());
        // Nothing waits between the click and the dump: the toggle has to have written the file by
        // the time ClickButton returns.
        EXPECT_NE(Dcmdump(Stored(uid), "0008,0008").find("GHOSTED"), std::string::npos);
        EXPECT_NE(shown.GetStrip().GetEntryCaption(1).Find("Ghosted"), -1);
        // The selection stays on the image across the refill.
        EXPECT_EQ(shown.GetStrip().GetFirstSelected(), 1);
        // A second click takes the ghost mark off again, so the retake mark is set on an image
        // without it.
        ClickButton(shown.GetGhostButton());
        EXPECT_EQ(Dcmdump(Stored(uid), "0008,0008").find("GHOSTED"), std::string::npos);
        ClickButton(shown.GetRetakeButton());
        EXPECT_NE(Dcmdump(Stored(uid), "0008,0008").find("RETAKEN"), std::string::npos);
        EXPECT_NE(shown.GetStrip().GetEntryCaption(1).Find("Retaken"), -1);
        ClickButton(Item(shown, IDCANCEL));
    });
    // The dialog was left with Cancel, yet it reports a change: each toggle is saved at once and
    // Cancel does not take it back.
    EXPECT_TRUE(dialog.m_changed);
    // The database entry follows the file.
    _KRMImageRecord record{};
    ASSERT_TRUE(theImageDatabase.FindImage(uid.c_str(), &record));
    const std::vector<Packet> packets = WaitForPackets(3);
    ASSERT_EQ(packets.size(), 3u) << listener.Output();
    // One event for each toggle in click order: ghost on is 21, ghost off 23 and retake on 22.
    const char* types[] = {"21", "23", "22"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i].type, types[i]);
        EXPECT_EQ(packets[i].text, uid);
    }
}

TEST_F(ImageSelectionAuditTest, DeletionFollowsThePolicyAndTheConfirmation)
{
    struct Case {
        const char* name;
        int policy;
        // Matters under policy 1, where the button needs it. The policy 2 rows pass FALSE and
        // still expect the button.
        BOOL deletionAllowed;
        bool stored;
        int confirmation;  // 0 Yes/No, 1 validation code
        // Fed to the message box hook in the Yes/No rows. In the code rows it picks the button
        // clicked in the validation dialog.
        int answer;        // the Yes/No answer, or IDOK to type the code
        bool deleted;
        const char* box;  // first box, "" for none
    };
    // Take the second row: policy 1 with deletion allowed shows the button, Yes is answered, and
    // then the image is refused because it is stored. It stays in the owner list and the database,
    // m_changed stays FALSE and no event is sent.
    const Case cases[] = {
        {"off", 0, TRUE, false, 0, IDYES, false,
         "Delete Image: Deletion of images is currently disabled.  To enable deletion of images, you need to enable "
         "the 'Image Deletion' options in the Preferences."},
        {"new images only, stored one", 1, TRUE, true, 0, IDYES, false,
         "Delete Image: Are you absolutely sure you want to delete this image or images?"},
        {"new images only, new one", 1, TRUE, false, 0, IDYES, true,
         "Delete Image: Are you absolutely sure you want to delete this image or images?"},
        {"any, answered No", 2, FALSE, true, 0, IDNO, false,
         "Delete Image: Are you absolutely sure you want to delete this image or images?"},
        {"any, Yes", 2, FALSE, true, 0, IDYES, true,
         "Delete Image: Are you absolutely sure you want to delete this image or images?"},
        {"any, code typed", 2, FALSE, true, 1, IDOK, true, ""},
        {"any, code cancelled", 2, FALSE, true, 1, IDCANCEL, false, ""},
    };
    // Runs across the rows because the listener is never restarted. Three rows delete an image, so
    // it ends at 3.
    size_t events = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrappers are dropped before StartAgain removes the stored files they point at.
        // StartAgain does not touch owner, so the images of the last row would otherwise stay in
        // it.
        owner.DeleteAll();
        StartAgain();
        AddImages(2, c.stored);
        // Policy and confirmation come after StartAgain, which restores the saved configuration
        // and would undo them.
        theConfiguration.m_imageDeletionPolicy = c.policy;
        theConfiguration.m_imageDeletionConfirmation = c.confirmation;
        const std::string uid = "1.2.826.0.1.3680043.9.7777.60.1";
        boxes.clear();
        // Replaces whatever the last row left, since a code row need not use up its answer. One
        // entry is enough: a second box, such as the refusal of a stored image, gets its default
        // button.
        answers = {c.answer};
        Dlg dialog;
        Borrow(dialog);
        dialog.m_deletionAllowed = c.deletionAllowed;
        RunModal<Dlg>(dialog, [&](Dlg& shown) {
            EXPECT_EQ(shown.GetDeleteButton().IsWindowVisible() != FALSE,
                      c.policy == 2 || (c.policy == 1 && c.deletionAllowed));
            ClickThumbnail(shown, 0);
            if (c.confirmation == 1) {
                // The code is asked for in a dialog of its own, which the message box hook does
                // not see, so the second callback has to operate it.
                InDialog<CValidationBoxDlg>([&] { shown.DeleteImage(0); },
                                            [&](CValidationBoxDlg& box) {
                                                EXPECT_EQ(TextOf(Item(box, CValidationBoxDlg::IDC_QUESTION)),
                                                          "Are you absolutely sure you want to delete this image or "
                                                          "images?");
                                                if (c.answer == IDOK) {
                                                    // The code is read from the dialog that asks for it,
                                                    // so the typed text matches whatever was drawn for
                                                    // this run.
                                                    ClearAndType(box.GetCodeEdit(), box.GetCode().GetString());
                                                }
                                                ClickButton(c.answer == IDOK ? box.GetOkButton()
                                                                             : box.GetCancelButton());
                                            });
            } else if (shown.GetDeleteButton().IsWindowVisible()) {
                ClickButton(shown.GetDeleteButton());
            } else {
                shown.DeleteImage(0);  // what a page with deletion off would ask
            }
            // Two images were added, so one is left even after a deletion and the dialog is still
            // open. With a single image it would have closed by itself.
            ClickButton(Item(shown, IDCANCEL));
        });
        if (*c.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front(), c.box);
        }
        EXPECT_EQ(owner.FindBySopInstanceUid(uid.c_str()) == nullptr, c.deleted);
        EXPECT_EQ(dialog.m_changed != FALSE, c.deleted);
        // An image that was never stored has no entry, so FindImage fails for it even when it is
        // kept. The check would then be wrong for the "off" row.
        if (c.stored) {
            _KRMImageRecord record{};
            EXPECT_EQ(theImageDatabase.FindImage(uid.c_str(), &record) == FALSE, c.deleted);
        }
        if (std::string(c.name) == "new images only, stored one") {
            // The question comes first and the refusal second: the policy is applied to the image
            // only after the operator has said Yes.
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1], "Delete Image: Image '" + uid +
                                    "' cannot be deleted (only newly acquired images can currently be deleted).  To "
                                    "enable deletion of images, you need to enable the 'Image Deletion' options in "
                                    "the Preferences.");
        }
        if (c.deleted) {
            const std::vector<Packet> packets = WaitForPackets(++events);
            ASSERT_EQ(packets.size(), events);
            EXPECT_EQ(packets.back().type, "24");
            EXPECT_EQ(packets.back().text, uid);
        }
    }
    // Counted once more at the end, so an event sent by a row that deleted nothing also fails the
    // test.
    EXPECT_EQ(listener.Packets().size(), events);
}

TEST_F(ImageSelectionTest, DeletingTheLastImageClosesWithOk)
{
    AddImages(1, false);
    theConfiguration.m_imageDeletionPolicy = 2;
    theConfiguration.m_imageDeletionConfirmation = 0;
    answers = {IDYES};
    Dlg dialog;
    Borrow(dialog);
    // The callback clicks neither OK nor Cancel. RunModal can return only because the dialog ended
    // itself after the deletion.
    EXPECT_EQ(RunModal<Dlg>(dialog,
                            [&](Dlg& shown) {
                                ClickThumbnail(shown, 0);
                                ClickButton(shown.GetDeleteButton());
                            }),
              IDOK);
    EXPECT_TRUE(dialog.m_changed);
    EXPECT_EQ(owner.GetCount(), 0);
    // The index is 0 although the list is empty, so after IDOK a caller has to check the count
    // before using it.
    EXPECT_EQ(dialog.m_selectedIndex, 0);
}

TEST_F(ImageSelectionTest, AFailedDatabaseDeletionKeepsTheImageAndIsReported)
{
    AddImages(2, true);
    theConfiguration.m_imageDeletionPolicy = 2;
    theConfiguration.m_imageDeletionConfirmation = 0;
    const fs::path fallbin = fs::path(theConfiguration.m_fallBinFolder.GetString());
    // The fixture sets the fall bin's path but creates only the database folder.
    fs::create_directories(fallbin);
    // Puts a copy into the fall bin beforehand, so a deletion that fails halfway and removes or
    // adds files there shows up in the count.
    ASSERT_TRUE(SaveToFallbin(*owner[0]));
    const size_t copies = std::distance(fs::directory_iterator(fallbin), fs::directory_iterator());
    // With an empty fall bin the comparison at the end would hold as 0 == 0 and prove nothing.
    ASSERT_GT(copies, 0u);
    // The second engine (the SQL plug-in) is not installed: its deletion fails.
    theConfiguration.m_databaseEngines = 3;
    answers = {IDYES};
    Dlg dialog;
    Borrow(dialog);
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        ClickThumbnail(shown, 0);
        ClickButton(shown.GetDeleteButton());
        EXPECT_EQ(shown.GetStrip().GetEntryCount(), 2);
        ClickButton(Item(shown, IDCANCEL));
    });
    theConfiguration.m_databaseEngines = 1;
    // The confirmation is the first box and the failure report the last. Only the start of the
    // report is compared: rfind with position 0 finds the caption nowhere but at the beginning.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().rfind("Delete Image: ", 0), 0u) << ::testing::PrintToString(boxes);
    EXPECT_FALSE(dialog.m_changed);
    EXPECT_NE(owner.FindBySopInstanceUid("1.2.826.0.1.3680043.9.7777.60.1"), nullptr);
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(fallbin), fs::directory_iterator())), copies);
}

TEST_F(ImageSelectionTest, ThePagesReachTheDialogThroughTheirSeam)
{
    AddImages(2, false);
    qm::import_export::ImageSelectionRequest request;
    for (INT_PTR i = 0; i < owner.GetCount(); ++i)
        request.images.Add(owner[i]);
    request.ownerList = &owner;
    request.operationMode = TRUE;
    request.informationText = "You have multiple images selected.  Are you sure you want to perform 'Export' on all "
                              "of these images?";
    // Nothing installed: the same question in a Yes/No box.
    qm::import_export::InstallImageSelection(nullptr);
    answers = {IDYES};
    EXPECT_EQ(qm::import_export::RunImageSelection(nullptr, request), IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Image Selection: " + std::string(request.informationText.GetString()));
    request.operationMode = FALSE;
    // A Yes/No box cannot name an image, so a request to pick one comes back as IDCANCEL while no
    // dialog is installed.
    EXPECT_EQ(qm::import_export::RunImageSelection(nullptr, request), IDCANCEL);

    qm::import_export::InstallImportExport();
    // Neither IDOK nor IDCANCEL, so the check below fails if the call never returned a result.
    INT_PTR result = -1;
    InDialog<Dlg>([&] { result = qm::import_export::RunImageSelection(nullptr, request); },
                  [&](Dlg& shown) {
                      EXPECT_EQ(shown.GetStrip().GetEntryCount(), 2);
                      ClickThumbnail(shown, 1);
                      ClickButton(Item(shown, IDOK));
                  });
    // The installed dialog is global and the fixture's TearDown leaves it alone, so the test
    // removes it for those that follow.
    qm::import_export::InstallImageSelection(nullptr);
    EXPECT_EQ(result, IDOK);
    // The choice travels back in the request itself, which is therefore both input and output of
    // the call.
    EXPECT_EQ(request.selectedIndex, 1);
    EXPECT_FALSE(request.changed);
}

TEST_F(ImageSelectionTest, ScreenshotOfThePickingMode)
{
    AddImages(3, false);
    // Brings the delete button into the picture.
    theConfiguration.m_imageDeletionPolicy = 2;
    Dlg dialog;
    Borrow(dialog);
    dialog.m_informationText = "Please select which image should be the primary image for this entry";
    RunModal<Dlg>(dialog, [&](Dlg& shown) {
        ClickThumbnail(shown, 1);
        // The picture is written only when the variable names a folder; otherwise the test just
        // opens the dialog and selects an image. Rendering has to happen in here, while the window
        // is shown.
        if (const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&shown, std::string(docs) + "/image-selection.png"));
        }
        ClickButton(Item(shown, IDCANCEL));
    });
}

}  // namespace
}  // namespace qm::test::image_selection_dlg_test
