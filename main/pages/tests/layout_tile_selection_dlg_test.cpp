// The tile selection dialog over a layout made here and wrappers with real
// frames: one image chosen without a window, an unmatched item showing the
// dialog, a real click on a tile choosing its image, a click beside the tiles
// leaving the dialog open, the name lookup, the placement kept (also in the
// configuration file, and back on the screen when left off it), and no
// layout view installed ending cancelled.
#include "pages/layout_tile_selection_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "platform/known_folders.h"
#include "platform/ui/ui_application.h"
#include "layouts/layout_drawer.h"
#include "layouts/layout_organizer.h"
#include "layouts/layout_tile.h"
#include "configuration_testing/configuration_on_disk.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"
#include "viewing_test_support.h"

namespace layout_tile_selection_dlg_test {
namespace {

void Settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Makes a wrapper around a new picture. All wrappers share one study and series and differ in
// their SOP Instance UID, which ends in 1000, 1001 or 1002 for the numbers 0 to 2.
CKoDicomImageWrapper* FrameWrapper(int number)
{
    auto* image = new COIPImage;
    // At 24 bits a pixel takes three bytes, so x in the loop below counts bytes: x / 3 is the
    // pixel and x % 3 the colour channel. Byte 7 of row 0 is channel 1 of pixel 2 and gets 2 * 5 +
    // 0 + 60 = 70.
    EXPECT_TRUE(image->Create(60, 40, 24));
    // A gradient, so the pictures show something.
    for (DWORD y = 0; y < image->GetHeight(); ++y)
        for (DWORD x = 0; x < image->GetWidth() * 3; ++x)
            image->GetPixels()[y * image->GetStride() + x] = static_cast<BYTE>((x / 3 * 5 + y * 3 + x % 3 * 60) & 0xFF);
    auto* wrapper = new CKoDicomImageWrapper;
    // Kept in a variable because the record holds only a pointer to the text, which must stay
    // valid until CreateFromImage has run.
    const std::string sop = "1.2.826.0.1.3680043.10.4444.100" + std::to_string(number);
    tagKoDicomImageFromImage record;
    record.image = image;
    record.sopClassUid = "1.2.840.10008.5.1.4.1.1.7";
    record.studyInstanceUid = "1.2.826.0.1.3680043.10.4444.1";
    record.seriesInstanceUid = "1.2.826.0.1.3680043.10.4444.2";
    record.sopInstanceUidOrRoot = sop.c_str();
    wrapper->CreateFromImage(record);
    return wrapper;
}

// Gives each test three images and an empty layout entry. The layout factory, the data folder and
// the stored placement are global, so SetUp sets them and TearDown resets them.
class TileSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The dialog gets its layout view through this factory, so the tests run with the real
        // organizer and view classes.
        qm::printing::LayoutFactory factory;
        factory.newOrganizer = [] { return std::make_unique<COLPLayoutOrganizer>(); };
        factory.newView = [] { return std::make_unique<COLPLayoutView>(); };
        qm::printing::InstallLayoutFactory(factory);
        // Sends the configuration files into the temporary folder, so that the placement test does
        // not touch those of the user.
        qm::platform::SetDataRootOverride(root.path().string());
        theConfiguration.m_layoutTileSelectionPlacement = {};
        for (int i = 0; i < 3; ++i)
            images.Add(FrameWrapper(i));
        entry.Text = "Bitewings\nLeft";
    }
    void TearDown() override
    {
        theConfiguration.m_layoutTileSelectionPlacement = {};
        qm::platform::SetDataRootOverride(std::string());
        qm::printing::InstallLayoutFactory({});
        // The tracker's items point to the frames of the images, so they are removed before the
        // images are deleted.
        entry.Tracker.RemoveAll();
        images.DeleteAll();
    }
    // Tiles in a row; tile i shows frame 0 of image i.
    void Tiles(int count)
    {
        // Tiles are 100 wide and start every 110, which leaves gaps of 10: tile 1 spans 110 to
        // 210.
        for (int i = 0; i < count; ++i)
            entry.Layout.AddTile(i * 110, 0, 100, 100);
        // Stops at the shorter of tiles and images; further tiles would stay empty.
        for (int i = 0; i < count && i < images.GetCount(); ++i)
            entry.Tracker.AddImage(entry.Layout.GetTileAt(i)->GetID(), FALSE, images[i]->GetFrameImage(0), FALSE,
                                   "", FALSE);
    }
    // Reads the area where the drawer has placed the image, so the click fits the scale the view
    // chose. It needs the dialog's view and can be used only while the dialog is shown.
    CPoint TileCentre(CLayoutTileSelectionDlg& dialog, int i)
    {
        const CRect r = dialog.GetView()->GetDrawer().GetEntryAt(i)->ImageArea;
        return r.CenterPoint();
    }

    qm::test::TempFolder root{"qm-tile-selection"};
    CKoDicomImageWrapperList images;
    COLPLayoutOrganizerEntry entry;
};

TEST_F(TileSelection, OneImageIsChosenWithoutAWindow)
{
    Tiles(1);
    // Another image is selected beforehand, to show that the choice replaces the selection and
    // does not add to it.
    images[2]->SetSelected(true, TRUE);
    CLayoutTileSelectionDlg dialog;
    dialog.entry = &entry;
    dialog.images = &images;
    // Watches for the window for as long as this test runs.
    bool shown = false;
    // If a window does appear, the timer closes it with IDABORT, so the test fails on the result
    // instead of waiting in the modal loop.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dialog.GetSafeHwnd() && dialog.IsWindowVisible()) {
            shown = true;
            dialog.EndDialog(IDABORT);
        }
    });
    watch.start(1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // DoModal may return without having handled any events. This gives the timer a chance to fire
    // before it is stopped.
    Settle();
    watch.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog.chosen, images[0]);
    EXPECT_TRUE(images[0]->selected);
    EXPECT_FALSE(images[2]->selected);
}

TEST_F(TileSelection, AnItemNoImageHoldsShowsTheDialog)
{
    entry.Layout.AddTile(0, 0, 100, 100);
    COIPImage stranger;
    ASSERT_TRUE(stranger.Create(20, 20, 24));
    // The name matches none of the wrappers' UIDs, so the lookup by name fails just as the one by
    // frame does. A single item is therefore not enough to skip the window.
    stranger.SetName("1.2.826.0.1.3680043.10.4444.999");
    entry.Tracker.AddImage(entry.Layout.GetTileAt(0)->GetID(), FALSE, &stranger, FALSE, "", FALSE);
    CLayoutTileSelectionDlg dialog;
    dialog.entry = &entry;
    dialog.images = &images;
    CString title;
    // Arranged before DoModal, which does not return until the dialog has ended.
    qm::test::WhenShown(dialog, [&] {
        dialog.GetWindowText(title);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The line break in the entry's text appears as "; " in the title.
    EXPECT_EQ(title, "Bitewings; Left");
    EXPECT_EQ(dialog.chosen, nullptr);
    // The picture is a local variable, so the tracker must drop its item before the test returns;
    // TearDown would be too late.
    entry.Tracker.RemoveAll();
}

TEST_F(TileSelection, ClickingATileChoosesItsImageAndTheEmptyAreaDoesNot)
{
    Tiles(3);
    CLayoutTileSelectionDlg dialog;
    dialog.entry = &entry;
    dialog.images = &images;
    bool openAfterEmptyClick = false;
    qm::test::WhenShown(dialog, [&] {
        COLPLayoutView& view = *dialog.GetView();
        Settle();
        CRect client;
        view.GetClientRect(&client);
        QImage shot(client.Width(), client.Height(), QImage::Format_RGB32);
        view.GetWidget()->render(&shot);
        // Saves a picture of the dialog only when the variable names a folder; the test's result
        // does not otherwise depend on it.
        if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/layout-tile-selection.png"));
        }
        // Below the row of tiles: no tile.
        qm::test::Click(view, CPoint(client.CenterPoint().x, client.bottom - 3));
        Settle();
        // Noted here and checked after DoModal, because the next click ends the dialog.
        openAfterEmptyClick = dialog.GetSafeHwnd() && dialog.IsWindowVisible();
        qm::test::Click(view, TileCentre(dialog, 1));
    });
    // Nothing in the callback calls EndDialog, so IDOK can come only from the click on the tile.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(openAfterEmptyClick);
    EXPECT_EQ(dialog.chosen, images[1]);
    EXPECT_TRUE(images[1]->selected);
    EXPECT_FALSE(images[0]->selected);
}

TEST_F(TileSelection, AnItemIsFoundByItsFrameOrElseByItsName)
{
    // This item holds the very frame of the third wrapper, so it is found without a name.
    COLPLayoutImageTrackerItem byFrame;
    byFrame.Kind = OLP_ITEM_IMAGE;
    byFrame.Image = images[2]->GetFrameImage(0);
    EXPECT_EQ(FindImageOfTrackerItem(images, &byFrame), images[2]);

    // A separate picture that is no wrapper's frame, so only its name can lead to an image.
    // Without a name the lookup gives null, and once it has the second image's SOP Instance UID
    // that image is found.
    COIPImage copy;
    ASSERT_TRUE(copy.Create(10, 10, 24));
    COLPLayoutImageTrackerItem byName;
    byName.Kind = OLP_ITEM_IMAGE;
    byName.Image = &copy;
    EXPECT_EQ(FindImageOfTrackerItem(images, &byName), nullptr);  // no name
    copy.SetName(GetDicomString(*images[1], 0x00080018));
    EXPECT_EQ(FindImageOfTrackerItem(images, &byName), images[1]);
    EXPECT_EQ(FindImageOfTrackerItem(images, nullptr), nullptr);
    // The pictures belong to the wrapper and to this test, so the items let go of them before they
    // are destroyed.
    byFrame.Image = nullptr;
    byName.Image = nullptr;
}

TEST_F(TileSelection, ReopeningRestoresTheLastPlacement)
{
    Tiles(2);
    // Opens a dialog, hands it to inside, cancels it; its window rectangle.
    const auto run = [this](const std::function<void(CLayoutTileSelectionDlg&)>& inside) {
        // The rectangle is read after inside has run, so it includes any move made there. The
        // dialog is always cancelled, which shows that the placement is kept without a choice.
        CRect shown;
        CLayoutTileSelectionDlg dialog;
        dialog.entry = &entry;
        dialog.images = &images;
        qm::test::WhenShown(dialog, [&] {
            inside(dialog);
            dialog.GetWindowRect(&shown);
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        return shown;
    };
    const CRect first = run([](CLayoutTileSelectionDlg& dialog) {
        dialog.SetWindowPos(nullptr, 70, 60, 700, 500, SWP_NOZORDER);
    });
    // This run moves nothing, so an equal rectangle can come only from the stored placement.
    EXPECT_EQ(run([](CLayoutTileSelectionDlg&) {}), first);

    // The program writes its configuration when it ends; the next start reads it.
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    EXPECT_EQ(CRect(WindowRecordFromBytes<WINDOWPLACEMENT>(
                        qm::test::ComputerConfigurationOnDisk()->m_layoutTileSelectionPlacement)
                        .rcNormalPosition),
              first);
    // Emptied in memory, so the next match must come from the file that was written.
    theConfiguration.m_layoutTileSelectionPlacement = {};
    qm::test::ReadComputerConfigurationAgain();
    EXPECT_EQ(run([](CLayoutTileSelectionDlg&) {}), first);

    // A placement left off every screen comes back onto the work area.
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    // Starts from the stored record and changes only the normal rectangle: 4000 - 3300 = 700 wide
    // and 530 - 30 = 500 high, the same size as before but far left of the screen.
    WINDOWPLACEMENT away = WindowRecordFromBytes<WINDOWPLACEMENT>(theConfiguration.m_layoutTileSelectionPlacement);
    away.rcNormalPosition = RECT{g.x() - 4000, g.y() + 30, g.x() - 3300, g.y() + 530};
    WindowRecordToBytes(theConfiguration.m_layoutTileSelectionPlacement, away);
    // Only the direction that was off the screen is corrected: the left edge moves to g.x(), while
    // the top at g.y() + 30 and the size of 700 x 500 stay.
    EXPECT_EQ(run([](CLayoutTileSelectionDlg&) {}), CRect(g.x(), g.y() + 30, g.x() + 700, g.y() + 530));
}

TEST_F(TileSelection, WithoutALayoutViewOrInputsTheDialogEndsCancelled)
{
    // One tile with one image is the case that is otherwise chosen without a window. Here it must
    // still end cancelled, first because no entry is set and then because no view can be made.
    Tiles(1);
    {
        CLayoutTileSelectionDlg dialog;
        dialog.images = &images;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // Both inputs are set this time, so the missing factory is the only reason left to cancel, and
    // chosen stays null.
    qm::printing::InstallLayoutFactory({});
    CLayoutTileSelectionDlg dialog;
    dialog.entry = &entry;
    dialog.images = &images;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.chosen, nullptr);
}

}  // namespace
}  // namespace layout_tile_selection_dlg_test
