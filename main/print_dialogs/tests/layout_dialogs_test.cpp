// The program's print layout list, the save as one image dialog and the
// print layout dialog, over layout files from the Python PIL writer and
// images from pydicom, driven offscreen by clicks, drags and typing.
// QM_UI_DOC_DIR=docs writes docs/save-multiple-images-dialog.png and
// docs/print-layout-dialog.png.
#include "controls/on_the_fly_dialog.h"
#include "print_dialogs/edit_print_layout.h"
#include "print_dialogs/print_layout_dlg.h"
#include "print_dialogs/save_multiple_images_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../../databases/tests/login_test_support.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/teeth_coding.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "printing/print_layout_list.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using qm::test::Quote;

// The writers are run from the source tree, so these tests need the sources as well as the built
// program.
const std::string kPilWriter = std::string(QM_SOURCE_DIR) + "/print_layout/model/tests/data/pil_files.py";
const std::string kImageWriter = std::string(QM_SOURCE_DIR) + "/main/print_dialogs/tests/data/layout_images.py";
const std::string kLabelWriter = std::string(QM_SOURCE_DIR) + "/main/annotations/tests/data/label_blob.py";

// Several rounds, because handling one event can post further ones.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs the action once in the first shown on-the-fly dialog (which runs its
// own modal loop, found among the windows) while start runs.
void InOnTheFlyDialog(const std::function<void()>& start, const std::function<void(COCTRLPOnTheFlyDialog&)>& act)
{
    // The start action blocks inside the dialog's modal loop, so the dialog is looked for from a
    // timer, which that loop still serves every 5 ms.
    bool acted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        COCTRLPOnTheFlyDialog* found = nullptr;
        // The callback can capture nothing, so the dialog it finds travels through lParam.
        // Returning FALSE ends the search at the first match.
        EnumWindows(
            [](HWND window, LPARAM lParam) -> BOOL {
                auto* dialog = dynamic_cast<COCTRLPOnTheFlyDialog*>(CWnd::FromHandle(window));
                // ContinueModal leaves out a dialog that is visible but whose modal loop has
                // already ended.
                if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                    *reinterpret_cast<COCTRLPOnTheFlyDialog**>(lParam) = dialog;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (!found || acted)
            return;
        // Marked and stopped before the action runs: the action handles events itself, and a
        // further tick would otherwise start it a second time.
        acted = true;
        poll.stop();
        act(*found);
    });
    poll.start();
    start();
    // Needed when no dialog showed: the timer is then still running and must not fire after start
    // has returned.
    poll.stop();
    EXPECT_TRUE(acted) << "no on-the-fly dialog showed";
}

// The output of a failed command goes into the message. A failed ASSERT leaves only this function;
// the test that called it goes on.
void RunTool(const std::string& command)
{
    const auto ran = qm::test::Shell(command);
    ASSERT_EQ(ran.status, 0) << command << "\n" << ran.output;
}

// The layout goes to the writer as one quoted argument, since the JSON is full of quotes, brackets
// and spaces the shell would take apart.
void WriteLayout(const fs::path& path, const std::string& json)
{
    RunTool("/usr/bin/python3 " + Quote(kPilWriter) + " --write " + Quote(path.string()) + " " + Quote(json));
}

// A General tile (no teeth) first, then the tile of teeth 8 and 9 with a
// text tile naming its patient, and a standalone text tile.
const char* const kTeethLayout =
    R"({"name": "Two teeth", "description": "General and 8-9", "tiles": [)"
    R"({"type": "image", "rect": [0, 0, 100, 100], "id": 11, "modalities": ["IO"]},)"
    R"({"type": "image", "rect": [110, 0, 210, 100], "id": 12, "modalities": ["IO"], "teeth": [8, 9]},)"
    R"({"type": "text", "rect": [110, 105, 210, 125], "id": 13, "reference": 12, "template": "<PATIENTNAME>"},)"
    R"({"type": "text", "rect": [0, 105, 100, 125], "id": 14, "template": "Date: <DATELONG>"}]})";

// Gives each test an empty layout folder, known settings for the save dialog and hooks in place of
// message boxes and beeps, and afterwards puts back the program-wide state it changed.
class LayoutDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows and timers need the application object, so it comes first.
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
        fs::create_directories(bin);
        // The whole configuration is kept, because the tests and the dialogs' OK both write to it;
        // TearDown puts it back.
        saved = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_printLayouts.RemoveAll();
            f.m_saveAsOneLayoutFormat = "Two teeth";
            f.m_saveAsOneAutoPopulate = 1;
            f.m_saveAsOneOption = 1;  // remembered ticked, but no filter is selected
            f.m_saveAsOnePrintLabels = 0;
            f.m_defaultRealTimeFilterId = 0;
        });
        // Every message box is recorded and answered with OK at once, so none can stop a test by
        // waiting for a click.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        // Rejected drops are noticed only by their beep, so the beeps are counted.
        qm::platform::ui::SetMessageBeepHook([this](UINT) { ++beeps; });
    }
    void TearDown() override
    {
        // Both hooks hold this fixture's address and must be gone before it is destroyed.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::ui::SetMessageBeepHook(nullptr);
        // The layout list is global and would otherwise carry this test's layouts into the next
        // one.
        ThePrintLayouts().RemoveAll();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }

    // Two images of teeth 8 and 9 for Jane (the second brighter), with
    // labels when asked. Their instance numbers match no tile, so the exact
    // pass of automatic filling leaves them to the best-tile pass.
    void WriteImages(bool labels)
    {
        std::string labelsField;
        if (labels) {
            const fs::path blob = folder.path() / "labels.bin";
            // One line label, 50 long and 3 thick, starting at column 4 of row 20. The label tests
            // look for it in that row.
            RunTool("/usr/bin/python3 " + Quote(kLabelWriter) + " write " + Quote(blob.string()) + " " +
                Quote(R"([{"kind": "line", "x": 4, "y": 20, "dx": 50, "dy": 0, "color": 255, "pen": 3}])"));
            // The field goes into the first image only, so the second one shows what happens
            // without labels.
            labelsField = R"(, "labels": ")" + blob.string() + "\"";
        }
        RunTool("/usr/bin/python3 " + Quote(kImageWriter) + " " + Quote(folder.path().string()) + " " +
            Quote(R"([{"file": "a.dcm", "patient": "Doe^Jane", "modality": "IO", "series": 1, "instance": 5,)"
                  R"( "width": 60, "height": 40, "value": 60)" + labelsField +
                  R"(}, {"file": "b.dcm", "patient": "Doe^Jane", "modality": "IO", "series": 1,)"
                  R"( "instance": 6, "width": 60, "height": 40, "value": 200}])"));
        // The order counts: a.dcm becomes image 0 and b.dcm image 1, as the tests expect.
        for (const char* name : {"a.dcm", "b.dcm"}) {
            CKoDicomImageWrapper* wrapper = images.AddFromFile((folder.path() / name).string().c_str());
            ASSERT_NE(wrapper, nullptr) << OSPLastError.GetString();
            tagOSPTeethSelection teeth;
            // Tooth n is bit n - 1, so teeth 8 and 9 are bits 7 and 8. This matches tile 12 of
            // kTeethLayout.
            teeth.adultTeeth = (1ull << 7) | (1ull << 8);
            ASSERT_TRUE(WriteTeethSelectionToDataset(*wrapper, &teeth));
        }
    }

    // Finds a tile by its id, or null when there is none. The cast does not check the type, so the
    // id must be that of an image tile.
    COPPPrintImageLayoutImageTile* ImageTile(COPPPrintImageLayout& layout, ULONGLONG id)
    {
        for (INT_PTR i = 0; i < layout.m_tiles.GetSize(); ++i)
            if (layout.m_tiles[i]->m_id == id)
                return static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[i]);
        return nullptr;
    }
    // As ImageTile, for the id of a text tile.
    COPPPrintImageLayoutTextTile* TextTile(COPPPrintImageLayout& layout, ULONGLONG id)
    {
        for (INT_PTR i = 0; i < layout.m_tiles.GetSize(); ++i)
            if (layout.m_tiles[i]->m_id == id)
                return static_cast<COPPPrintImageLayoutTextTile*>(layout.m_tiles[i]);
        return nullptr;
    }
    // The point to click for a tile, in the layout control's device coordinates. Tile 12 spans 110
    // to 210 by 0 to 100, so its centre (160, 50) is converted. An unknown id gives (-1, -1).
    template <typename Dialog>
    static CPoint TileCentre(Dialog& dialog, ULONGLONG id)
    {
        for (INT_PTR i = 0; i < dialog.m_layout.m_tiles.GetSize(); ++i) {
            if (dialog.m_layout.m_tiles[i]->m_id == id) {
                const CPoint centre = dialog.m_layout.m_tiles[i]->m_rect.CenterPoint();
                return dialog.m_layout.LayoutToDevice(centre.x, centre.y);
            }
        }
        return CPoint(-1, -1);
    }
    // UpdateWindow paints at once instead of waiting for the next paint message, so positions read
    // afterwards are those on screen.
    static void Paint(CWnd& window)
    {
        window.Invalidate(FALSE);
        window.UpdateWindow();
        Pump();
    }
    // A strip entry dragged onto a point of the layout control.
    template <typename Dialog>
    static void DragEntryTo(Dialog& dialog, int entry, CPoint layoutPoint)
    {
        Paint(dialog.m_strip);
        const CPoint from = dialog.m_strip.GetEntry(entry)->cellRect.CenterPoint();
        CPoint to = layoutPoint;
        // The whole drag is sent to the strip, so the target is turned from the layout control's
        // coordinates into screen ones and then into the strip's. It usually lies outside the
        // strip.
        dialog.m_layoutControl.ClientToScreen(&to);
        dialog.m_strip.ScreenToClient(&to);
        qm::test::Drag(dialog.m_strip, from, to);
        Pump();
    }

    qm::test::TempFolder folder{"qm-layout-dialogs"};
    // Built from folder, which therefore has to be declared above it.
    fs::path bin = folder.path() / "Bin";
    CProgramConfigurationFields saved;
    CKoDicomImageWrapperList images;
    std::vector<std::string> boxes;
    int beeps = 0;
};

TEST_F(LayoutDialogs, TheListIsInByteOrderWithTheRecentFirstAndUnreadableFilesLeftOut)
{
    COCTRLPComboBox combo;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 300, 200), &parent, 1351));

    ThePrintLayouts().Load(bin.string().c_str());
    ThePrintLayouts().FillLayoutComboBox(&combo, "");
    // An empty folder still gives one entry, a text that stands for no layout, so
    // GetSelectedLayout returns null for it.
    ASSERT_EQ(combo.GetCount(), 1);
    EXPECT_STREQ(combo.GetSelectedText(), "<No Layouts Defined>");
    EXPECT_EQ(ThePrintLayouts().GetSelectedLayout(&combo), nullptr);

    WriteLayout(bin / "first.PIL", R"({"name": "alpha", "description": "lower", "tiles": []})");
    // The extension is written in small letters here and in capitals above; both files are loaded.
    WriteLayout(bin / "second.pil", R"({"name": "Beta", "description": "upper", "tiles": []})");
    { std::ofstream(bin / "broken.PIL") << "not a layout"; }
    // The name only contains ".PIL" and ends in another extension, so the file is not loaded.
    // Together with the broken one, that leaves two of the four files.
    WriteLayout(bin / "sub.PIL.txt", R"({"name": "Other", "tiles": []})");
    ThePrintLayouts().Load(bin.string().c_str());
    ASSERT_EQ(ThePrintLayouts().GetCount(), 2);
    // By bytes "B" (0x42) comes before "a" (0x61), so "Beta" is first although the alphabet would
    // put "alpha" there.
    EXPECT_STREQ(ThePrintLayouts().GetAt(0)->m_name, "Beta");
    EXPECT_STREQ(ThePrintLayouts().GetAt(1)->m_name, "alpha");
    // Finding a name ignores case, unlike the sorting.
    EXPECT_EQ(ThePrintLayouts().FindByName("ALPHA"), 1);
    EXPECT_EQ(ThePrintLayouts().FindByName("gamma"), -1);

    // No recent name with a layout: no separator.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_printLayouts.Add("gone"); });
    ThePrintLayouts().FillLayoutComboBox(&combo, "alpha");
    // "gone" has no layout and adds nothing, so the list is just Beta and alpha, and alpha is
    // entry 1.
    ASSERT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), 1);

    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_printLayouts.Add("alpha"); });
    ThePrintLayouts().FillLayoutComboBox(&combo, "nothing of that name");
    // The recent alpha, a separator, then the full list of Beta and alpha make four entries.
    ASSERT_EQ(combo.GetCount(), 4);
    CString text;
    combo.GetItemText(0, text);
    EXPECT_STREQ(text, "alpha");
    EXPECT_NE(dynamic_cast<COCTRLPComboBoxEntrySeparator*>(combo.GetEntry(1)), nullptr);
    combo.GetItemText(2, text);
    EXPECT_STREQ(text, "Beta");
    // A name that matches no layout selects the first entry.
    EXPECT_EQ(combo.GetCurSel(), 0);
    // The recent entry leads to the same layout object as the one in the full list, not to a copy.
    EXPECT_EQ(ThePrintLayouts().GetSelectedLayout(&combo), ThePrintLayouts().GetAt(1));
    combo.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(LayoutDialogs, AutoFillingClickingADropThatSwapsAndSave)
{
    WriteImages(false);
    WriteLayout(bin / "teeth.PIL", kTeethLayout);
    // A second layout with a single image tile, so two images cannot both be placed in it.
    WriteLayout(bin / "empty.PIL", R"({"name": "Another", "tiles": [{"type": "image", "rect": [0, 0, 50, 50], "id": 1}]})");
    ThePrintLayouts().Load(bin.string().c_str());
    ASSERT_EQ(ThePrintLayouts().GetCount(), 2);

    CSaveMultipleImagesAsSingleImage dialog;
    dialog.m_images = &images;
    // The first function runs the dialog until it closes; the second works its controls while it
    // is open.
    qm::test::InDialog<CSaveMultipleImagesAsSingleImage>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); },
                                                         [&](CSaveMultipleImagesAsSingleImage& d) {
        Pump();
        EXPECT_STREQ(d.m_layoutCombo.GetSelectedText(), "Two teeth");
        // No frame was chosen by the caller: all are, and automatic filling
        // put the first in the teeth tile although the General one comes first.
        COIPImage* first = images.GetAt(0)->GetFrameImage(0);
        COIPImage* second = images.GetAt(1)->GetFrameImage(0);
        ASSERT_NE(ImageTile(d.m_layout, 12), nullptr);
        // Both images are of teeth 8 and 9, so the first takes the matching tile 12 and the second
        // is left with the General tile 11.
        EXPECT_EQ(ImageTile(d.m_layout, 12)->m_image, first);
        EXPECT_EQ(ImageTile(d.m_layout, 11)->m_image, second);
        // Automatic filling lends the tile the frame's own picture; the tile must not delete it.
        EXPECT_FALSE(ImageTile(d.m_layout, 12)->m_ownsImage);
        EXPECT_STREQ(TextTile(d.m_layout, 13)->m_filledText, "Doe^Jane");
        // The strip offers only images that are not in the layout, and both are placed.
        EXPECT_EQ(d.m_strip.GetCount(), 0);
        // No real-time filter is selected: the box is greyed out.
        EXPECT_FALSE(d.m_applyFilter.IsWindowEnabled());
        Paint(d.m_layoutControl);
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&d, std::string(docs) + "/save-multiple-images-dialog.png"));
        }

        // A click on a filled tile gives its image back; one on a text tile nothing.
        qm::test::Click(d.m_layoutControl, TileCentre(d, 13));
        Pump();
        EXPECT_EQ(d.m_strip.GetCount(), 0);
        qm::test::Click(d.m_layoutControl, TileCentre(d, 12));
        Pump();
        EXPECT_EQ(ImageTile(d.m_layout, 12)->m_image, nullptr);
        // Text tile 13 refers to tile 12, so its text goes when that tile loses its image.
        EXPECT_TRUE(TextTile(d.m_layout, 13)->m_filledText.IsEmpty());
        ASSERT_EQ(d.m_strip.GetCount(), 1);

        // The strip's image dropped on the General tile swaps: the second goes back.
        DragEntryTo(d, 0, TileCentre(d, 11));
        // Tile 11 held the second image, which has to return to the strip to make room for the
        // first.
        EXPECT_EQ(ImageTile(d.m_layout, 11)->m_image, first);
        ASSERT_EQ(d.m_strip.GetCount(), 1);
        EXPECT_EQ(d.m_strip.GetEntry(0)->image, second);
        // Dropped beside the layout or on a text tile: a beep, nothing moves.
        DragEntryTo(d, 0, TileCentre(d, 14));
        EXPECT_EQ(beeps, 1);
        DragEntryTo(d, 0, CPoint(-40, -40));
        EXPECT_EQ(beeps, 2);
        EXPECT_EQ(d.m_strip.GetCount(), 1);
        // Tile 12 is empty since the click above, so this drop swaps nothing, and its text tile is
        // filled again.
        DragEntryTo(d, 0, TileCentre(d, 12));
        EXPECT_EQ(ImageTile(d.m_layout, 12)->m_image, second);
        EXPECT_STREQ(TextTile(d.m_layout, 13)->m_filledText, "Doe^Jane");

        // Automatic filling off, then another layout: it stays empty.
        qm::test::ClickButton(d.m_autoPopulateLayout);
        EXPECT_FALSE(d.m_autoPopulateLayout.GetCheck());
        // SetUp emptied the recent names, so the list is "Another", "Two teeth", and one step up
        // reaches "Another".
        qm::test::PressKey(d.m_layoutCombo, VK_UP);
        Pump();
        EXPECT_STREQ(d.m_layoutCombo.GetSelectedText(), "Another");
        EXPECT_EQ(d.m_layout.m_tiles.GetSize(), 1);
        EXPECT_EQ(ImageTile(d.m_layout, 1)->m_image, nullptr);
        // Changing the layout gave both images back to the strip before the new tiles came in.
        EXPECT_EQ(d.m_strip.GetCount(), 2);
        // Ticking it fills at once.
        qm::test::ClickButton(d.m_autoPopulateLayout);
        // With one tile for two images, the first image gets it.
        EXPECT_EQ(ImageTile(d.m_layout, 1)->m_image, first);
        qm::test::ClickButton(d.m_save);
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The remembered ticked filter box applied nothing: no filter is selected.
    EXPECT_EQ(ImageTile(dialog.m_layout, 1)->m_image, images.GetAt(0)->GetFrameImage(0));
    const auto after = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
    // Save remembers the layout chosen last, not the one the dialog opened with.
    EXPECT_STREQ(after.m_saveAsOneLayoutFormat, "Another");
    EXPECT_EQ(after.m_saveAsOneAutoPopulate, 1);
    ASSERT_GE(after.m_printLayouts.GetCount(), 1);
    // Saving also puts the layout's name among the recent ones, which were empty at the start.
    EXPECT_STREQ(after.m_printLayouts.GetAt(0), "Another");
}

TEST_F(LayoutDialogs, LabelsAreBurntIntoColourCopiesTheTilesOwn)
{
    WriteImages(true);
    WriteLayout(bin / "teeth.PIL", kTeethLayout);
    ThePrintLayouts().Load(bin.string().c_str());
    // SetUp switched the labels off; this test needs the box ticked from the remembered setting.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_saveAsOnePrintLabels = 1; });

    CSaveMultipleImagesAsSingleImage dialog;
    dialog.m_images = &images;
    qm::test::InDialog<CSaveMultipleImagesAsSingleImage>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); },
                                                         [&](CSaveMultipleImagesAsSingleImage& d) {
        Pump();
        EXPECT_TRUE(d.m_printLabels.GetCheck());
        qm::test::ClickButton(d.m_save);
    });
    const COIPImage* frame = images.GetAt(0)->GetFrameImage(0);
    COPPPrintImageLayoutImageTile* labelled = ImageTile(dialog.m_layout, 12);
    ASSERT_NE(labelled->m_image, nullptr);
    // A different picture from the frame's, owned by the tile: the labels went into a copy.
    EXPECT_NE(labelled->m_image, frame);
    EXPECT_TRUE(labelled->m_ownsImage);
    EXPECT_EQ(labelled->m_image->GetBitsPerPixel(), 24u);
    EXPECT_EQ(frame->GetBitsPerPixel(), 8u);
    // The red line (COLORREF 255) crosses row 20 of the copy; the frame stays grey.
    int red = 0;
    for (DWORD x = 0; x < labelled->m_image->GetWidth(); ++x) {
        // Buffer rows count from the bottom, so row 20 of an image 40 high is buffer row 40 - 1 -
        // 20 = 19. Each pixel is three bytes in the order blue, green, red, so index 2 is the red
        // one.
        const BYTE* pixel = labelled->m_image->GetBufferRow(labelled->m_image->GetHeight() - 1 - 20) + 3 * x;
        red += pixel[2] > 200 && pixel[1] < 100 && pixel[0] < 100;
    }
    // The line is 50 long; asking for 30 red pixels leaves room for how its ends are drawn.
    EXPECT_GE(red, 30);
    // The second image has no labels: its tile keeps the borrowed frame.
    EXPECT_EQ(ImageTile(dialog.m_layout, 11)->m_image, images.GetAt(1)->GetFrameImage(0));
    EXPECT_FALSE(ImageTile(dialog.m_layout, 11)->m_ownsImage);
}

// The print layout dialog: nothing chosen shows every image and fills
// nothing; a standalone text tile typed "<PATIENTNAME>" is filled at once
// and kept by Print; a drop fills a tile and its text tile; labels are
// burnt into copies the tiles own; Edit Layout needs the editing dialog.
TEST_F(LayoutDialogs, PrintLayoutTextTilesDropsAndLabels)
{
    WriteImages(true);
    WriteLayout(bin / "teeth.PIL", kTeethLayout);
    ThePrintLayouts().Load(bin.string().c_str());
    ASSERT_EQ(ThePrintLayouts().GetCount(), 1);
    // With no editing dialog installed, the Edit Layout button has to be greyed out.
    InstallEditPrintLayout(nullptr);

    CPrintLayoutDlg dialog;
    // The dialog gets its own copy of the layout and fills that; the one in the list stays empty.
    dialog.m_layout.CopyFrom(*ThePrintLayouts().GetAt(0));
    dialog.m_images = &images;
    dialog.m_autoPopulate = TRUE;
    dialog.m_printLabels = TRUE;
    qm::test::InDialog<CPrintLayoutDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintLayoutDlg& d) {
        Pump();
        EXPECT_FALSE(d.m_editLayout.IsWindowEnabled());
        // No frame is chosen: the strip offers both, automatic filling none.
        EXPECT_EQ(d.m_strip.GetCount(), 2);
        EXPECT_EQ(ImageTile(d.m_layout, 11)->m_image, nullptr);
        EXPECT_EQ(ImageTile(d.m_layout, 12)->m_image, nullptr);
        ASSERT_NO_FATAL_FAILURE(DragEntryTo(d, 0, TileCentre(d, 12)));
        EXPECT_EQ(ImageTile(d.m_layout, 12)->m_image, images.GetAt(0)->GetFrameImage(0));
        EXPECT_STREQ(TextTile(d.m_layout, 13)->m_filledText, "Doe^Jane");

        // Clicking the standalone text tile opens a modal dialog, and the click does not return
        // until it closes, so the typing has to run from InOnTheFlyDialog.
        InOnTheFlyDialog(
            [&] {
                qm::test::Click(d.m_layoutControl, TileCentre(d, 14));
                Pump();
            },
            [&](COCTRLPOnTheFlyDialog& text) {
                CString caption;
                text.GetWindowText(caption);
                EXPECT_STREQ(caption, "Please Enter The Text For This Text Tile");
                // Control 1000 is the text field.
                COCTRLPOnTheFlyDialogControlBASE* edit = text.FindControl(1000);
                COCTRLPOnTheFlyDialogControlBASE* ok = text.FindControl(IDOK);
                ASSERT_TRUE(edit && ok);
                // Emptied first, so that text already in the field does not mix with what is
                // typed.
                edit->GetWindow()->SetWindowText("");
                qm::test::TypeInto(*edit->GetWindow(), "<PATIENTNAME>");
                CString typed;
                edit->GetWindow()->GetWindowText(typed);
                EXPECT_STREQ(typed, "<PATIENTNAME>");
                qm::test::ClickButton(*ok->GetWindow());
                // The dialog has to end on its own OK button; otherwise the click on the tile
                // would never return.
                EXPECT_TRUE(text.HasEnded());
            });
        // The template keeps the placeholder as typed, while the filled text holds the patient's
        // name.
        EXPECT_STREQ(TextTile(d.m_layout, 14)->m_template, "<PATIENTNAME>");
        EXPECT_STREQ(TextTile(d.m_layout, 14)->m_filledText, "Doe^Jane");
        Paint(d.m_layoutControl);
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&d, std::string(docs) + "/print-layout-dialog.png"));
        }
        qm::test::ClickButton(d.m_print);
    });
    // Checked again after closing, since Print must hand over the layout with the typed text still
    // filled in.
    EXPECT_STREQ(TextTile(dialog.m_layout, 14)->m_filledText, "Doe^Jane");
    COPPPrintImageLayoutImageTile* labelled = ImageTile(dialog.m_layout, 12);
    ASSERT_NE(labelled->m_image, nullptr);
    EXPECT_NE(labelled->m_image, images.GetAt(0)->GetFrameImage(0));
    EXPECT_TRUE(labelled->m_ownsImage);
    // The line crosses row 20 of the copy; the rows far from it and the
    // frame itself stay as they were.
    const COIPImage* copy = labelled->m_image;
    const COIPImage* frame = images.GetAt(0)->GetFrameImage(0);
    const DWORD bytes = copy->GetBitsPerPixel() / 8;
    // Counts the pixels of a row that differ from the 8-bit frame. It compares the first byte of
    // each pixel, and step allows for a copy of any whole-byte depth: in 24 bits an unlabelled
    // grey 60 is stored as 60, 60, 60, so its first byte still equals the frame's.
    auto changed = [&](const COIPImage* image, DWORD row) {
        // Rows are counted from the top in the test and from the bottom in the buffer, for the
        // copy and the frame alike.
        const BYTE* pixels = image->GetBufferRow(image->GetHeight() - 1 - row);
        const BYTE* original = frame->GetBufferRow(frame->GetHeight() - 1 - row);
        const DWORD step = image->GetBitsPerPixel() / 8;
        int count = 0;
        for (DWORD x = 0; x < image->GetWidth(); ++x)
            count += pixels[step * x] != original[x];
        return count;
    };
    EXPECT_GE(bytes, 1u);
    EXPECT_GE(changed(copy, 20), 30);
    // Row 35 lies 15 rows below a line only 3 thick, so nothing in it may have changed.
    EXPECT_EQ(changed(copy, 35), 0);
    // The frame was not itself converted to colour.
    EXPECT_EQ(frame->GetBitsPerPixel(), 8u);
}

}  // namespace
