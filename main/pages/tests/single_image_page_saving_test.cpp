// The single-image page's saving, real-time filter and calibration entries
// driven by clicks inside a real main dialog over a scratch image database:
// a change saved when the page is left, the filter button's sub-list, and
// the removal of an image's calibration with its question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QVariant>

#include "annotations/calibrate_measurements_dlg.h"
#include "annotations/install.h"
#include "annotations/label_manager.h"
#include "annotations/label_rectangle.h"
#include "capture/iadll_manager.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "dicom_adapters/image_type.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "page_test_files.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_filter.h"
#include "pages/single_image_labels.h"
#include "pages/single_image_page.h"
#include "saving_world.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/peer.h"

namespace qm::test {
namespace {

// Binary mode keeps the bytes as they are on disk, which the comparisons of a file before and
// after saving depend on. A file that can't be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tells whether b is the negative of a by sampling the red channel at every fifth column and
// seventh row, so a red of 40 in a must be 215 in b. A null image or a difference in size counts
// as not inverted, which lets callers pass the results of getters straight in.
bool Inverted(const COIPImage* a, const COIPImage* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
        return false;
    for (DWORD y = 0; y < a->GetHeight(); y += 7)
        for (DWORD x = 0; x < a->GetWidth(); x += 5) {
            RGBQUAD p{}, q{};
            a->GetPixelColor(x, y, &p);
            b->GetPixelColor(x, y, &q);
            if (q.rgbRed != 255 - p.rgbRed)
                return false;
        }
    return true;
}

// The Calibration tab of the page's information box.
struct CalibrationTab {
    CString title;
    CString text;
};

// Entry 6 of the information box is looked up by position and checked by its type. If another kind
// of window sits there, both strings stay empty and the caller's text comparisons fail without a
// crash.
CalibrationTab ReadCalibrationTab(CPageViewImage& page)
{
    CalibrationTab tab;
    auto* box = dynamic_cast<COCTRLPInformationBox*>(page.GetInformation().GetEntryWindow(6));
    if (!box)
        return tab;
    box->GetWindowText(tab.title);
    tab.text = box->bodyText;
    return tab;
}

// Fixture whose tests open one image from the scratch database, change it by clicks and then look
// at the stored file. Open fills stored and original, so a test must call it before it compares
// any bytes. The answers and texts used by the tests come from the base class: the first holds the
// replies to questions, the second the questions that were shown.
class SingleImagePageSaving : public SavingWorld {
protected:
    void SetUp() override
    {
        SavingWorld::SetUp();
        qm::annotations::InstallAnnotations();
        // The tools are checked before MakePageFiles needs them. A fatal failure in SetUp keeps
        // the test body from running, so the tests can rely on the files being there.
        QM_REQUIRE_PEER(HavePageFilePeers(), "dcmtk and python3-pydicom");
        ASSERT_TRUE(MakePageFiles("saving", files.path().string()));
        // The plug-in manager and the configuration are global to the process. Emptying the one
        // and clearing the default filter gives each test the same start; the filter test counts
        // on exactly one plug-in after its load and on a button that first reads as having no
        // filter.
        GetIADLLManager().UnloadAll();
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_defaultRealTimeFilterId = 0; });
    }
    void TearDown() override
    {
        // The dialog is still null when set-up stopped early, and its window may already be gone,
        // as after Esc. The window is destroyed while its object still exists, and the plug-ins
        // are unloaded after that, when no page is left to run a filter.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        GetIADLLManager().UnloadAll();
        SetLabelManagerFactory(nullptr);
        SavingWorld::TearDown();
    }
    // The stored copy of a file of the set, open as the page's only image.
    CPageViewImage& Open(const char* name, double calibration = 0)
    {
        // The dialog is made before the configuration is changed, because making it loads the
        // configuration and would overwrite the two fields. List style is needed for ClickPath,
        // which clicks in the page's command list.
        MakeDialog();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_useToolbarStyleViewing = 0;
            f.m_modifiedImageSaving = 1;
        });
        fs::path source = files / name;
        // Zero means the file is used as it is. Any other value, such as 2.5, is written into a
        // copy named calibrated.dcm, and that copy becomes the source for the steps below, leaving
        // the generated file unchanged.
        if (calibration != 0) {
            CKoDicomImageWrapper copy;
            EXPECT_TRUE(copy.LoadFromFile(source.c_str()));
            SetImageCalibrationScale(copy, calibration);
            source = files / "calibrated.dcm";
            EXPECT_TRUE(copy.SaveAs(source.c_str()));
        }
        EXPECT_TRUE(theImageDatabase.AddImageFromFile(source.c_str()));
        // The database chooses where its copy lives, so the path is asked for with the image's own
        // value of 0x00080018, read here through a separate wrapper.
        CKoDicomImageWrapper probe;
        EXPECT_TRUE(probe.LoadFromFile(source.c_str()));
        stored = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(),
                                                GetDicomString(probe, 0x00080018))
                     .GetString();
        // The bytes are taken before the page can touch the file. The image is then opened from
        // the stored path and not from the source, so that a save by the page lands in the file
        // the tests read again.
        original = ReadBytes(stored);
        EXPECT_NE(Images().AddFromFile(stored.c_str()), nullptr);
        Images().Select(0, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        // The page belongs to the dialog, so the reference must not be used once the dialog has
        // been destroyed.
        return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    }
    // Walks down the nested lists: a click on a group pops up its sub-list, which becomes the list
    // for the next click. The path {kSingleLabels, 32804} with id 32991 makes three clicks in
    // three lists; an empty path clicks in the root. The wrapping macros are needed because a
    // fatal assertion leaves just the function it stands in.
    void ClickPath(COCTRLPGraphicButtonListCtrl& root, std::initializer_list<UINT> groups, UINT id)
    {
        COCTRLPGraphicButtonListCtrl* list = &root;
        for (UINT group : groups) {
            ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, group));
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
            ASSERT_TRUE(list->IsWindowVisible()) << "the sub-list " << group << " pops up";
        }
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, id));
    }
    void ClickWindow(CWnd& window)
    {
        CRect rect;
        window.GetClientRect(&rect);
        Click(window, rect.CenterPoint());
        Settle();
    }

    // Opens the file, reads the Calibration tab, calibrates by hand (a line
    // of 180 image pixels drawn with the calibration tool, told to be 20 mm
    // long) and reads the tab again.
    void CalibrateByHand(const char* file, const char* title, const char* says)
    {
        CPageViewImage& page = Open(file);
        const CalibrationTab before = ReadCalibrationTab(page);
        EXPECT_EQ(before.title, CString(title));
        EXPECT_NE(before.text.Find(says), -1) << before.text.GetString();

        // The id 32804 is used twice: first as the group that opens the sub-list, then as the
        // entry inside it that picks the calibration tool.
        ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleLabels, 32804}, 32804));
        EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolCalibration);
        bool asked = false;
        // The handler is set up before the line is drawn, since the double click that ends the
        // line opens a modal dialog and would not return until it is answered. It captures asked
        // by reference, so it has to run within this function.
        qm::test::WhenModal([&](QWidget* widget) {
            const QVariant handle = widget->property("qmWindowHandle");
            CWnd* calibrate =
                handle.isValid() ? CWnd::FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr;
            // A modal widget without a window behind it is closed and asked stays false, so an
            // unexpected box makes the test fail and doesn't leave it waiting.
            if (!calibrate) {
                widget->close();
                return;
            }
            asked = true;
            QWidget* actual = calibrate->GetDlgItem(CCalibrateMeasurementsDlg::kActual)->GetWidget();
            actual->setFocus();
            // Select-all and Delete empty the field first; otherwise the typed 20 could be joined
            // to a value that is already there.
            qm::test::PressKey(actual, Qt::Key_A, {}, Qt::ControlModifier);
            qm::test::PressKey(actual, Qt::Key_Delete);
            qm::test::TypeText(actual, "20");
            CRect rect;
            CWnd* ok = calibrate->GetDlgItem(IDOK);
            ok->GetClientRect(&rect);
            Click(*ok, rect.CenterPoint());
        });
        CLabelViewerControl& viewer = page.GetViewer();
        // The points are given in image pixels and converted for the current zoom. From x 10 to x
        // 190 at the same height the line is 180 image pixels long, whatever the size of the
        // window.
        Click(viewer, viewer.ImageToClient(10, 100));
        DoubleClick(viewer, viewer.ImageToClient(190, 100));
        Settle();
        EXPECT_TRUE(asked) << "the calibration dialog opened";
        // A factor of 1.0 is what the page reports without a calibration, so any other value shows
        // that the entered length was taken over.
        EXPECT_NE(page.GetCalibrationFactor(), 1.0);
        const CalibrationTab after = ReadCalibrationTab(page);
        EXPECT_EQ(after.title, CString("Calibrated"));
        EXPECT_NE(after.text.Find("Calibrated by image tag"), -1) << after.text.GetString();
        EXPECT_EQ(after.text.Find("auto-calibration"), -1) << after.text.GetString();
        EXPECT_TRUE(HasImageCalibrationScale(*page.GetCurrentWrapper()));
    }

    TempFolder files{"qm-single-page-saving"};
    fs::path stored;
    std::string original;
};

TEST_F(SingleImagePageSaving, AChangeIsSavedIntoTheFileWhenThePageIsLeftWithYes)
{
    CPageViewImage& page = Open("original.dcm");
    ASSERT_NE(page.GetWorkingImage(), nullptr);
    // A deep copy is taken before Invert because the page's working image changes with the
    // operation, and the saved file has to be compared with the pixels as they were.
    const std::unique_ptr<COIPImage> before(page.GetWorkingImage()->Clone(TRUE));
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleEnhancements}, qm::pages::kSingleInvert));
    ASSERT_TRUE(page.IsImageModified());
    answers = {IDYES};
    ClickWindow(page.GetGoBack());
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    EXPECT_TRUE(Saw("The Image Was Modified: ")) << ::testing::PrintToString(texts);
    EXPECT_NE(ReadBytes(stored), original) << "overwritten";
    // Different bytes alone could come from a changed header. Reading the file through a fresh
    // wrapper shows that the inverted pixels themselves were written.
    CKoDicomImageWrapper reread;
    ASSERT_TRUE(reread.LoadFromFile(stored.c_str()));
    ASSERT_EQ(reread.LoadImages(nullptr), 1u);
    EXPECT_TRUE(Inverted(before.get(), reread.GetFrameImage(0)));
}

TEST_F(SingleImagePageSaving, TheFilterButtonsSubListFiltersOnlyTheShownImage)
{
    fs::create_directories(files / "Bin");
    fs::copy_file(QM_TEST_INVERTER_PLUGIN, files / "Bin" / "TestInverter.IADLL");
    // The folder holds just the one test plug-in, so the count must be 1 and the filter list's
    // entry 125 can be tied to it by the caption checked below.
    GetIADLLManager().LoadExtensionsFrom((files / "Bin").c_str());
    ASSERT_EQ(GetIADLLManager().GetCount(), 1);
    CPageViewImage& page = Open("original.dcm");
    COCTRLPBitmapButton* button = page.GetToolbarButton(CPageViewImage::IDC_FILTER);
    ASSERT_NE(button, nullptr);
    CString caption;
    button->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "<No Real-Time Filter>");

    ClickWindow(*button);
    COCTRLPGraphicButtonListCtrl* filters = page.GetImageFiltersList();
    ASSERT_NE(filters, nullptr);
    ASSERT_TRUE(filters->IsWindowVisible()) << "the sub-list opens below the button";
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*filters, 125));
    // The filter acts on what is displayed, while the working image keeps its pixels. That is why
    // the two are each other's negative here and the page still counts as unmodified.
    EXPECT_TRUE(Inverted(page.GetWorkingImage(), page.GetDisplayedImage()));
    button->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Inverter TestInverter");
    EXPECT_TRUE(button->checkFlags & 1u) << "drawn pressed";
    EXPECT_FALSE(page.IsImageModified()) << "the working image is untouched";

    ClickWindow(*button);
    // Choosing the entry that is already active switches the filter off again, which brings back
    // the first caption and the unfiltered display.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*filters, 125));
    button->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "<No Real-Time Filter>");
    EXPECT_FALSE(Inverted(page.GetWorkingImage(), page.GetDisplayedImage()));
}

TEST_F(SingleImagePageSaving, RemovingTheCalibrationAsksAndMarksTheDatasetChanged)
{
    CPageViewImage& page = Open("original.dcm", 2.5);
    EXPECT_DOUBLE_EQ(page.GetCalibrationFactor(), 2.5);
    EXPECT_TRUE(page.GetCalibration().scaleFromImage);
    answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleLabels, 32804}, 32991));
    EXPECT_TRUE(Saw("Remove Calibration Factor: The image currently has a calibration of 2.500000")) << ::testing::PrintToString(texts);
    EXPECT_FALSE(HasImageCalibrationScale(*page.GetCurrentWrapper()));
    EXPECT_DOUBLE_EQ(page.GetCalibrationFactor(), 1.0);
    // The calibration lives in the dataset and not in the pixels, so its removal is tracked by the
    // dataset's own flag.
    EXPECT_TRUE(page.IsDatasetModified());

    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleLabels}, qm::pages::kCommandHideLabels));
    EXPECT_TRUE(page.AreLabelsHidden());
    COCTRLPGraphicButtonListCtrl* owner = page.GetCommands().FindListOfId(qm::pages::kCommandHideLabels);
    ASSERT_NE(owner, nullptr);
    bool shown = false;
    // The entry keeps its id when the labels are hidden and changes its caption, so it is found by
    // id in the list that owns it and then judged by its text.
    for (const auto& entry : owner->entries)
        if (entry->id == qm::pages::kCommandHideLabels)
            shown = std::string(entry->caption) == "Show Labels";
    EXPECT_TRUE(shown) << "the entry offers to show them again";
}

// The Calibration tab says what the measurements of the image really use: a
// bare sensor DPI only when the image has neither a factor nor a pixel
// spacing, the image's pixel spacing when it has one; a calibration by hand
// goes into the image's own tag, and the tab then says so.
TEST_F(SingleImagePageSaving, TheCalibrationTabOfAnImageWithoutSpacingWarnsUntilCalibratedByHand)
{
    CalibrateByHand("original.dcm", "No measurement calibration exists for this image!", "based on the sensor DPI");
}

TEST_F(SingleImagePageSaving, TheCalibrationTabOfAnImageWithSpacingNamesItUntilCalibratedByHand)
{
    CalibrateByHand("spaced.dcm", "Measured by the image's pixel spacing",
                    "pixel spacing stored with it (0.1 x 0.1 mm)");
}

TEST_F(SingleImagePageSaving, ARectangleDrawnWithTheMouseIsSavedWithTheImage)
{
    CPageViewImage& page = Open("original.dcm");
    CLabelManagerImg* labels = page.GetLabelManager();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->GetCount(), 0);
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleLabels}, 32842));
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolRectangle);
    CLabelViewerControl& viewer = page.GetViewer();
    Drag(viewer, viewer.ImageToClient(8, 6), viewer.ImageToClient(40, 30));
    Settle();
    ASSERT_EQ(labels->GetCount(), 1) << "the drag drew a rectangle";
    // The bounds are copied, because the label is compared with them after the page has been left.
    // One pixel of tolerance covers the rounding between image and client coordinates.
    const CRect drawn = labels->Labels().front()->GetBounds();
    EXPECT_NEAR(drawn.left, 8, 1);
    EXPECT_NEAR(drawn.bottom, 30, 1);
    EXPECT_FALSE(page.IsImageModified()) << "a label leaves the pixels alone";
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/single-image-labels.png"));
    }

    // Labels are saved with the image without a question of their own.
    answers = {IDYES};
    ClickWindow(page.GetGoBack());
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    // Exactly one text means that the labels caused no second question beside the one about the
    // image.
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_TRUE(Saw("The Image Was Modified: "));
    CKoDicomImageWrapper reread;
    ASSERT_TRUE(reread.LoadFromFile(stored.c_str()));
    ASSERT_TRUE(HasImageLabelData(reread)) << "the labels went into the file";
    UINT size = 0;
    const std::unique_ptr<BYTE[]> blob = GetImageLabelData(reread, size);
    ASSERT_NE(blob, nullptr);
    // A new manager with no tie to the page parses the stored data, so the rectangle can come from
    // nowhere but the file. Its bounds must match exactly, with no tolerance, as saving and
    // loading involve no conversion to the screen.
    CLabelManagerImg back;
    ASSERT_TRUE(back.LoadLabels(blob.get(), size));
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_NE(dynamic_cast<CLabelRectangle*>(back.Labels().front()), nullptr);
    EXPECT_EQ(back.Labels().front()->GetBounds(), drawn);
}

// Esc closes the main window from the page too; the changed image still
// gets the question that leaving the page asks, and Yes writes it into the
// file before the program ends.
TEST_F(SingleImagePageSaving, EscapeAsksTheSaveQuestionBeforeTheProgramCloses)
{
    CPageViewImage& page = Open("original.dcm");
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleEnhancements}, qm::pages::kSingleInvert));
    ASSERT_TRUE(page.IsImageModified());
    answers = {IDYES};
    // The key goes to the viewer, not to the dialog, so the test also covers the way Esc travels
    // from the page's control up to the main window. The answer has to be in place beforehand,
    // because the question comes up while the key is handled.
    PressKey(page.GetViewer(), VK_ESCAPE);
    Settle();
    EXPECT_TRUE(Saw("The Image Was Modified: ")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(dialog->HasEnded()) << "Esc closed the main window";
    EXPECT_NE(ReadBytes(stored), original) << "the changed image went into the file";
}

}  // namespace
}  // namespace qm::test
