// The export options dialog and the export commands, driven by real clicks,
// key presses and typing in the running dialog; the files they write read
// back by ImageMagick and pydicom.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "../../databases/tests/login_test_support.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "imaging/jpeg_file.h"
#include "import_export/export_commands.h"
#include "import_export_interface/export_images.h"
#include "import_export/export_images_dlg.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "printing/print_layout_list.h"
#include "print_dialogs/save_multiple_images_dlg.h"
#include "platform/ui/ui_application.h"
#include "testsupport/key_events.h"
#include "testsupport/peer.h"
#include "testsupport/status_bars.h"
#include "utility/last_error.h"

namespace qm::test::export_commands_test {
namespace {

namespace fs = std::filesystem;
using namespace qm::import_export;

// Drives the export options dialog and the export commands and inspects the files they write.
// ExportDialogTest puts the settings into a known state and opens the dialog modeless;
// ExportCommandsTest adds generated DICOM sources and scripts that click inside the modal dialogs
// an export opens. Choices go from the dialog into the global configuration, which the exporter
// follows while writing to the Out folder. Message boxes are collected as text, so a test can
// check both what was asked and what was answered. A script has to be queued before its export
// command, which blocks while its dialog is open.
const char* const kPython = "/usr/bin/python3";

bool HaveTool(const char* tool) { return RunCommand(std::string("command -v ") + tool + " >/dev/null") == ""; }

// Reports a nonzero status without stopping the test. The output is returned untrimmed, so a value
// that Python prints still carries its newline.
std::string Shell(const std::string& command)
{
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

std::string Text(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text.GetString();
}

// Empties the field first, because typing alone would add to the text already there.
void Retype(CEdit& edit, const std::string& text)
{
    edit.SetSel(0, -1);
    edit.ReplaceSel("");
    TypeInto(edit, text);
}

// The operator's choice of a row, by arrow keys.
void Choose(CComboBox& list, int row)
{
    // Counts on the row existing: the loops end only when the selection arrives. From row 0 to row
    // 3 this is three presses of Down, and the dialog sees the selection change at each.
    while (list.GetCurSel() < row)
        PressKey(list.GetWidget(), Qt::Key_Down);
    while (list.GetCurSel() > row)
        PressKey(list.GetWidget(), Qt::Key_Up);
}

// Gives the first row with exactly this text, or -1. Looking rows up by text keeps the tests right
// when the list is shorter, as it is without the DICOM formats.
int RowOf(CComboBox& list, const char* text)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CString row;
        list.GetLBText(i, row);
        if (row == text)
            return i;
    }
    return -1;
}

// A click on the row's text, away from its check box.
void ClickKindRow(CListCtrl& kinds, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(kinds.GetWidget());
    ASSERT_NE(tree, nullptr);
    const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
    // Three quarters across the row: in a row 200 pixels wide starting at 0, the click lands at
    // 150.
    const QPoint point(rect.left() + rect.width() * 3 / 4, rect.center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event, so the release names the left button
        // as its cause but has none down.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // An item view takes its mouse input through the viewport, so the event goes there and the
        // point is in the viewport's coordinates.
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

class ExportDialogTest : public ImportExportTest {
protected:
    // Sets every option the tests lean on, as the dialog reads its opening state from the
    // configuration. Format 0 writes JPEG, 1 is TIFF, 2 is BMP and 4 writes DCM files.
    void SetUp() override
    {
        ImportExportTest::SetUp();
        qm::platform::ui::EnsureApplication();
        out = data / "Out";
        fs::create_directories(out);
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_exportTargetFolder = out.c_str();
            f.m_exportFileFormat = 0;
            f.m_exportOverwriteAction = 1;
            f.m_exportFileNameSpecification = 1;
            f.m_exportFileNameBase.Empty();
            f.m_exportXmlImageInformation = 0;
            f.m_exportCompression = 0;
            f.m_exportResize = 0;
            f.m_exportResizeWidth = 800;
            f.m_exportResizeHeight = 600;
            f.m_exportSplitMultiFrameCt = 0;
            // -1 has all bits set, so no kind of image is held back unless a test narrows the
            // mask.
            f.m_exportAllowedImageKinds = -1;
            f.m_exportShowAdvancedOptions = 1;
            f.m_defaultRealTimeFilterId = 0;
        });
        preview.Create(1000, 500, 24);
    }
    // Opens the dialog modeless for a look; the caller clicks it shut.
    std::unique_ptr<CExportImagesDlg> Open(uint32_t count, const COIPImage* image = nullptr)
    {
        auto dialog = std::make_unique<CExportImagesDlg>();
        // The count and the image are set before Create, since the dialog fills its header and
        // size fields as it opens.
        dialog->imageCount = count;
        dialog->previewImage = image;
        EXPECT_TRUE(dialog->Create(CExportImagesDlg::IDD));
        dialog->ShowWindow(SW_SHOW);
        return dialog;
    }
    fs::path out;
    // Dialogs get only a pointer to this image. As a fixture member it outlives the dialogs, which
    // are local to the tests.
    COIPImage preview;
};

// Opens the dialog over different stored settings. Without DICOM the list drops from seven formats
// to five, yet the stored format 2 must still select BMP. The real time box is hidden for filter
// key 0 and shown for 5 and for -1.
TEST_F(ExportDialogTest, OpensFromTheStore)
{
    struct Case {
        uint32_t count;
        BOOL dicom;
        int64_t filterKey;
        const char* title;
        int formats;
        bool realTimeVisible;
    } cases[] = {
        {1, TRUE, 0, "Export Image", 7, false},
        {3, TRUE, 5, "Export 3 images", 7, true},
        {2, FALSE, -1, "Export 2 images", 5, true},
    };
    for (const Case& c : cases) {
        // Changed before Create, because the controls take their first values from the store.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_defaultRealTimeFilterId = c.filterKey;
            f.m_exportFileFormat = 2;
            f.m_exportCompression = 6;
        });
        CExportImagesDlg dialog;
        dialog.imageCount = c.count;
        dialog.dicomFormatsOffered = c.dicom;
        ASSERT_TRUE(dialog.Create(CExportImagesDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        // The window title stays the same; the number of images appears in the header only, where
        // a single image has no number.
        EXPECT_EQ(Text(dialog), "Export Images");
        EXPECT_EQ(Text(dialog.GetHeader()), c.title);
        EXPECT_EQ(dialog.GetFormatList().GetCount(), c.formats);
        EXPECT_EQ(RowOf(dialog.GetFormatList(), "BMP Image"), dialog.GetFormatList().GetCurSel());
        // BMP: no compression choice.
        EXPECT_FALSE(dialog.GetCompressionList().IsWindowEnabled());
        // The stored compression 6 is shown as row 3 even while the list is disabled, so the
        // choice is not lost by picking BMP.
        EXPECT_EQ(dialog.GetCompressionList().GetCurSel(), 3);
        EXPECT_EQ(dialog.GetRealTimeBox().IsWindowVisible() != 0, c.realTimeVisible) << c.title;
        EXPECT_FALSE(dialog.GetSectionBox().IsWindowEnabled());
        // No preview image: the stored box and no size text.
        EXPECT_EQ(Text(dialog.GetSizeEdit()), "800 x 600");
        EXPECT_EQ(Text(dialog.GetSizeInfo()), "");
        EXPECT_EQ(Text(dialog.GetBaseEdit()), "Sample: 'Doe_John'");
        EXPECT_FALSE(dialog.GetBaseEdit().IsWindowEnabled());
        ClickWindow(dialog.GetCancelButton());
    }
}

// Walks through the controls that act on one another, in one dialog. The steps build on each
// other: the reduction entries, for example, work on the resize box turned on earlier.
TEST_F(ExportDialogTest, FormatBaseRuleAndSizes)
{
    auto dialog = Open(1, &preview);
    // The size comes from the preview image, not from the stored 800 x 600, which is used only
    // when there is no image.
    EXPECT_EQ(Text(dialog->GetSizeEdit()), "1000 x 500");
    // DICOM enables the compression list, BMP disables it again.
    Choose(dialog->GetFormatList(), RowOf(dialog->GetFormatList(), "DICOM Image DCM"));
    EXPECT_TRUE(dialog->GetCompressionList().IsWindowEnabled());
    Choose(dialog->GetFormatList(), RowOf(dialog->GetFormatList(), "BMP Image"));
    EXPECT_FALSE(dialog->GetCompressionList().IsWindowEnabled());
    // Base kinds 2, then 0: the sample, then an empty, enabled field.
    Choose(dialog->GetBaseKindList(), 2);
    EXPECT_EQ(Text(dialog->GetBaseEdit()), "Sample: 'Doe_John_1234'");
    Choose(dialog->GetBaseKindList(), 0);
    EXPECT_EQ(Text(dialog->GetBaseEdit()), "");
    EXPECT_TRUE(dialog->GetBaseEdit().IsWindowEnabled());
    // The resize box of 500 x 500 halves a 1000 x 500 image.
    ClickWindow(dialog->GetResizeBox());
    EXPECT_TRUE(dialog->GetSizeEdit().IsWindowEnabled());
    Retype(dialog->GetSizeEdit(), "500 x 500");
    // The image keeps its proportions inside the box: 1000 x 500 into 500 x 500 allows factors of
    // 0.5 and 1, the smaller one wins, and the result is 500 x 250, shown as 50 %.
    EXPECT_NE(Text(dialog->GetSizeInfo()).find("New Size: 500 x 250 pixels"), std::string::npos)
        << Text(dialog->GetSizeInfo());
    EXPECT_NE(Text(dialog->GetSizeInfo()).find("Original Size: 1000 x 500 pixels"), std::string::npos);
    EXPECT_EQ(Text(dialog->GetReductionList()), "50.00 %");
    // The 25 % entry writes the box; typing 40 too.
    Choose(dialog->GetReductionList(), 3);
    // A quarter of 1000 x 500; the size field follows the list, as the list followed the size
    // field before.
    EXPECT_EQ(Text(dialog->GetSizeEdit()), "250 x 125");
    // The editable list keeps its text in a child line edit. It is cleared first, so that the
    // typed 40 is the whole entry and gives 400 x 200.
    dialog->GetReductionList().GetWidget()->findChild<QLineEdit*>()->clear();
    TypeText(dialog->GetReductionList().GetWidget()->findChild<QLineEdit*>(), "40");
    EXPECT_EQ(Text(dialog->GetSizeEdit()), "400 x 200");
    if (const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/export-images-dialog.png"));
    }
    // Hiding the advanced options shortens the window and is remembered.
    CRect full;
    dialog->GetWindowRect(&full);
    EXPECT_EQ(Text(dialog->GetAdvancedButton()), "Hide Advanced Options");
    ClickWindow(dialog->GetAdvancedButton());
    CRect compact;
    dialog->GetWindowRect(&compact);
    EXPECT_EQ(Text(dialog->GetAdvancedButton()), "Show Advanced Options");
    EXPECT_LT(compact.Height(), full.Height());
    EXPECT_FALSE(dialog->GetKindsList().IsWindowVisible());
    // The choice is stored by the click itself; the dialog is still open and OK was never pressed.
    EXPECT_EQ(theConfiguration.m_exportShowAdvancedOptions, 0);
    ClickWindow(dialog->GetAdvancedButton());
    EXPECT_TRUE(dialog->GetKindsList().IsWindowVisible());
    ClickWindow(dialog->GetCancelButton());
}

// OK stores first and checks afterwards. The size may be split by x, a comma or a slash, with or
// without blanks; "800" lacks a height and "9 x 600" has too small a width, so both are refused.
// The folder and the base name are checked after the size.
TEST_F(ExportDialogTest, OkWritesTheStoreThenChecks)
{
    struct Case {
        const char* size;
        bool folderExists;
        int baseKind;
        const char* base;
        const char* box;
    } cases[] = {
        {"800x600", true, 1, "", nullptr},
        {"800 x 600", true, 2, "", nullptr},
        {"800,600", true, 0, "Case", nullptr},
        {"800/600", true, 1, "", nullptr},
        {"800", true, 1, "", "Invalid Resize Size Specified"},
        {"9 x 600", true, 1, "", "Invalid Resize Size Specified"},
        {"640 x 480", false, 1, "", "Invalid Export Directory Specified"},
        {"640 x 480", true, 0, "", "Invalid Base Filename Specified"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the counts and boxes[0] below belong to this row alone.
        boxes.clear();
        auto dialog = Open(2, &preview);
        // The blanks around the path must be gone from the stored folder, which is compared
        // without them further down.
        Retype(dialog->GetTargetEdit(), "  " + (c.folderExists ? out : data / "missing").string() + " ");
        Choose(dialog->GetBaseKindList(), c.baseKind);
        // Skipped for an empty base, which leaves the last row with base kind 0 and no name, the
        // case that must be refused.
        if (*c.base)
            TypeInto(dialog->GetBaseEdit(), c.base);
        // Typed while resizing is on; then resizing goes off and the size is
        // checked all the same.
        ClickWindow(dialog->GetResizeBox());
        // The field accepts typing only while resizing is on, hence the click before and the one
        // after.
        Retype(dialog->GetSizeEdit(), c.size);
        ClickWindow(dialog->GetResizeBox());
        EXPECT_EQ(dialog->GetResizeBox().GetCheck(), 0);
        EXPECT_FALSE(dialog->GetSizeEdit().IsWindowEnabled());
        Choose(dialog->GetFormatList(), RowOf(dialog->GetFormatList(), "TIFF Image"));
        // All kinds start ticked, so this click unticks the second one. Its bit is 2, which leaves
        // 1 + 4 + 8 = 13 in the mask.
        ClickKindRow(dialog->GetKindsList(), 1);
        EXPECT_EQ(Text(dialog->GetSizeEdit()), c.size);
        ClickWindow(dialog->GetOkButton());
        // The store holds the new values whatever the checks said.
        EXPECT_EQ(theConfiguration.m_exportFileFormat, 1) << c.size;
        EXPECT_EQ(theConfiguration.m_exportAllowedImageKinds, 1 | 4 | 8);
        EXPECT_EQ(theConfiguration.m_exportFileNameSpecification, c.baseKind);
        EXPECT_EQ(std::string(theConfiguration.m_exportTargetFolder.GetString()),
                  (c.folderExists ? out : data / "missing").string());
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.size;
            // A collected box reads "caption: text", so the part before the first colon is the
            // caption.
            EXPECT_EQ(boxes[0].substr(0, boxes[0].find(':')), c.box);
            // A refused value leaves the dialog open for another try, and the test then has to
            // close it with Cancel.
            EXPECT_TRUE(dialog->IsWindowVisible()) << c.size;
            ClickWindow(dialog->GetCancelButton());
        } else {
            EXPECT_TRUE(boxes.empty()) << c.size << ": " << (boxes.empty() ? "" : boxes[0]);
            EXPECT_FALSE(dialog->IsWindowVisible());
        }
        // Ticks all kinds again for the next row; otherwise its click would tick the second kind
        // on instead of off.
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportAllowedImageKinds = -1; });
    }
    // The last rows' size was good: it was stored before the later checks.
    EXPECT_EQ(theConfiguration.m_exportResizeWidth, 640);
    EXPECT_EQ(theConfiguration.m_exportResizeHeight, 480);
    // Resizing was switched off again before OK, so the size is stored while the option itself
    // stays off.
    EXPECT_EQ(theConfiguration.m_exportResize, 0);
    // The list was last emptied at the start of the final row, so its first entry is that row's
    // message about the base name.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Invalid Base Filename Specified: The base filename was not specified.  Please specify the "
                        "base export filename and then retry the operation.");
}

class ExportCommandsTest : public ExportDialogTest {
protected:
    void SetUp() override
    {
        ExportDialogTest::SetUp();
        QM_REQUIRE_PEER(HaveTool("identify"), "identify");
        QM_REQUIRE_PEER(Shell(std::string(kPython) + " -c 'import pydicom'").empty(), "pydicom");
    }
    // Generates a source image and adds it to the list. The file is numbered by the list's count
    // before the addition, giving source0.dcm, source1.dcm and so on. Sources lie beside the Out
    // folder, not in it, so Files counts exported files only.
    CKoDicomImageWrapper* Add(CKoDicomImageWrapperList& list, const std::string& kind, const std::string& options)
    {
        const fs::path file = data / ("source" + std::to_string(list.GetCount()) + ".dcm");
        Shell(std::string(kPython) + " " QM_TEST_DATA_DIR "/write_export_sources.py " + kind + " " + file.string() +
              " " + options);
        return list.AddFromFile(file.c_str());
    }
    // A default-made directory iterator is the end of the range, so the distance is the number of
    // entries in the export folder.
    size_t Files() const { return static_cast<size_t>(std::distance(fs::directory_iterator(out), {})); }
    // Clicks OK in the export dialog (optionally after a change).
    void ClickOk(DialogScript& script, std::function<void(CExportImagesDlg&)> change = {})
    {
        // The change is captured by value because the step runs after ClickOk has returned. What
        // the change itself refers to must live until the export is over.
        script.Add([change](CDialog& dialog) {
            auto* exporter = dynamic_cast<CExportImagesDlg*>(&dialog);
            ASSERT_NE(exporter, nullptr);
            if (change)
                change(*exporter);
            ClickWindow(exporter->GetOkButton());
        });
    }
    // Records each box and answers it with the next queued answer. With none left, it takes the
    // box's default button, so a test needs to queue only the answers that matter to it.
    void KeepBoxHook()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
};

// Each kind is one bit: 1 standard, 2 ghosted, 4 retaken, 8 an image that another image in the
// list was derived from. The export writes the images whose bit is in the mask, so 15 lets all
// five through.
TEST_F(ExportCommandsTest, KindsAgainstTheAllowedMask)
{
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* standard = Add(list, "cr12", "width=32 height=16 name=Std^A sop=1.2.826.0.1.3680043.9.7777.300.1");
    CKoDicomImageWrapper* ghosted = Add(list, "cr12", "width=32 height=16 name=Gho^B sop=1.2.826.0.1.3680043.9.7777.300.2");
    CKoDicomImageWrapper* retaken = Add(list, "cr12", "width=32 height=16 name=Ret^C sop=1.2.826.0.1.3680043.9.7777.300.3");
    CKoDicomImageWrapper* source = Add(list, "cr12", "width=32 height=16 name=Src^D sop=1.2.826.0.1.3680043.9.7777.300.4");
    // Refers to the fourth image by its UID, and that is what makes the fourth one kind 8. The
    // derived image itself counts as standard and is exported with mask 1.
    Add(list, "cr12",
        "width=32 height=16 name=Der^E sop=1.2.826.0.1.3680043.9.7777.300.5 imagetype=DERIVED\\\\SECONDARY "
        "refsop=1.2.826.0.1.3680043.9.7777.300.4");
    ASSERT_EQ(list.GetCount(), 5);
    ASSERT_TRUE(SetImageGhosted(*ghosted));
    ASSERT_TRUE(SetImageRetaken(*retaken));
    EXPECT_EQ(GetExportImageKind(standard, list), 1u);
    EXPECT_EQ(GetExportImageKind(ghosted, list), 2u);
    EXPECT_EQ(GetExportImageKind(retaken, list), 4u);
    // The list is passed along because this kind depends on the other images: the source carries
    // no mark of its own.
    EXPECT_EQ(GetExportImageKind(source, list), 8u);
    struct Case {
        int mask;
        std::vector<std::string> files;
    } cases[] = {
        {1, {"Std_A.JPG", "Der_E.JPG"}},
        {2, {"Gho_B.JPG"}},
        {4, {"Ret_C.JPG"}},
        {8, {"Src_D.JPG"}},
        {15, {"Std_A.JPG", "Gho_B.JPG", "Ret_C.JPG", "Src_D.JPG", "Der_E.JPG"}},
    };
    for (const Case& c : cases) {
        // Clears the folder so that the count is that of this run and no file left from the
        // previous mask can pass for a new one.
        fs::remove_all(out);
        fs::create_directories(out);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_exportAllowedImageKinds = c.mask; });
        boxes.clear();
        DialogScript script;
        KeepBoxHook();
        ClickOk(script);
        EXPECT_TRUE(qm::import_export::ExportImages(&list)) << c.mask;
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_EQ(Files(), c.files.size()) << c.mask;
        // Reading the format back shows that the files are real JPEG pictures and not just right
        // in name.
        for (const std::string& name : c.files)
            EXPECT_EQ(Shell("identify -format '%m' " + (out / name).string()), "JPEG") << name;
        EXPECT_TRUE(boxes.empty());
    }
    // Only ghosted images selected, only standard ones allowed: the note.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_exportAllowedImageKinds = 1; });
    // With a selection only the selected images are taken, which the header confirms by speaking
    // of a single image. That image is ghosted and the mask allows only standard ones, so nothing
    // is left to write.
    ghosted->SetSelected(true, FALSE);
    fs::remove_all(out);
    fs::create_directories(out);
    DialogScript script;
    KeepBoxHook();
    ClickOk(script, [](CExportImagesDlg& dialog) { EXPECT_EQ(Text(dialog.GetHeader()), "Export Image"); });
    boxes.clear();
    // An export that writes nothing still succeeds; the user learns of it from the one note.
    EXPECT_TRUE(qm::import_export::ExportImages(&list));
    EXPECT_EQ(Files(), 0u);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Export Images: Note that no images were exported based on the current export settings"}));
}

// Overwriting applies to files from before the run, not to those the run itself writes. The old
// Doe_John.JPG is replaced, and the other four images of the same name become Doe_John_2.JPG up to
// Doe_John_5.JPG.
TEST_F(ExportCommandsTest, OneRunOfOnePatientInOverwriteModeKeepsEveryImage)
{
    CKoDicomImageWrapperList list;
    for (int i = 0; i < 5; ++i)
        Add(list, "cr12", "width=16 height=16 name=Doe^John sop=1.2.826.0.1.3680043.9.7777.310." + std::to_string(i));
    // Plain text under a picture's name: identify would fail on it, so the check below proves that
    // it was replaced.
    std::ofstream(out / "Doe_John.JPG") << "from before";
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportOverwriteAction = 0; });
    DialogScript script;
    KeepBoxHook();
    ClickOk(script);
    EXPECT_TRUE(qm::import_export::ExportImages(&list));
    EXPECT_EQ(Files(), 5u);
    for (const char* name : {"Doe_John.JPG", "Doe_John_2.JPG", "Doe_John_5.JPG"})
        EXPECT_EQ(Shell("identify -format '%m' " + (out / name).string()), "JPEG") << name;
}

// The saving bar steps image by image and is full when the last one is
// written (it stayed at the last image's start before).
TEST_F(ExportCommandsTest, TheSavingBarIsFullWhenTheLastImageIsWritten)
{
    CKoDicomImageWrapperList list;
    for (int i = 0; i < 4; ++i)
        Add(list, "cr12", "width=16 height=16 name=Bar^" + std::to_string(i) + " sop=1.2.826.0.1.3680043.9.7777.311." +
                              std::to_string(i));
    // Watching must begin before the export, or the first positions would be missed.
    StatusBarWatch bars;
    DialogScript script;
    KeepBoxHook();
    ClickOk(script);
    EXPECT_TRUE(qm::import_export::ExportImages(&list));
    EXPECT_EQ(Files(), 4u);
    // Four images make steps of 100 / 4 = 25, starting at 0 before the first one.
    EXPECT_EQ(bars.Shown("Saving Images"), (std::vector<int>{0, 25, 50, 75, 100}));
}

// An image that cannot be written asks whether to go on. No ends the export at the first question
// with FALSE; going on through all three images asks three times and returns TRUE. The second case
// queues only two answers, so the third box gets its default button.
TEST_F(ExportCommandsTest, FailuresAskWhetherToGoOn)
{
    CKoDicomImageWrapperList list;
    Add(list, "cr12", "width=16 height=16 name=A^A");
    Add(list, "cr12", "width=16 height=16 name=B^B");
    Add(list, "cr12", "width=16 height=16 name=C^C");
    struct Case {
        std::deque<int> answers;
        BOOL result;
        size_t questions;
    } cases[] = {{{IDNO}, FALSE, 1}, {{IDYES, IDYES}, TRUE, 3}};
    for (const Case& c : cases) {
        // The step of the previous case removed the folder, and the dialog accepts only a folder
        // that exists.
        fs::create_directories(out);
        boxes.clear();
        DialogScript script;
        KeepBoxHook();
        answers = c.answers;
        // The folder goes away once the dialog has accepted it.
        script.Add([this](CDialog& dialog) {
            ClickWindow(dynamic_cast<CExportImagesDlg&>(dialog).GetOkButton());
            fs::remove_all(out);
        });
        EXPECT_EQ(qm::import_export::ExportImages(&list), c.result);
        EXPECT_EQ(boxes.size(), c.questions);
        // rfind from position 0 matches at the very start only, so this tests the beginning of the
        // text and leaves the details after it open.
        for (const std::string& box : boxes)
            EXPECT_EQ(box.rfind("Export Images Error: An image could not be exported to the target directory.", 0), 0u)
                << box;
        if (!c.result) {
            // Refusing to go on is reported as a cancellation, not as the write error that led to
            // the question.
            EXPECT_EQ(std::string(OSPLastError.GetString()), "The user cancelled the operation.");
        }
    }
}

// Mixes a three-frame CT object with two other images. Whole, it gives one file; split, it gives
// three, with a four-digit frame number added to the name. The other two keep their plain names in
// both runs.
TEST_F(ExportCommandsTest, CtObjectsGoWholeOrSplitAmongFrameByFrameImages)
{
    CKoDicomImageWrapperList list;
    Add(list, "cr12", "width=16 height=16 name=Cr^One");
    Add(list, "ct", "frames=3 name=Ct^Two");
    Add(list, "colour", "width=8 height=8 name=Ot^Three");
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportFileFormat = 4; });
    for (const int split : {0, 1}) {
        fs::remove_all(out);
        fs::create_directories(out);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_exportSplitMultiFrameCt = split; });
        DialogScript script;
        KeepBoxHook();
        ClickOk(script);
        EXPECT_TRUE(qm::import_export::ExportImages(&list));
        // A set, because a directory is listed in no fixed order.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.insert(entry.path().filename().string());
        const std::set<std::string> expected =
            split ? std::set<std::string>{"Cr_One.DCM", "Ct_Two0001.DCM", "Ct_Two0002.DCM", "Ct_Two0003.DCM", "Ot_Three.DCM"}
                  : std::set<std::string>{"Cr_One.DCM", "Ct_Two.DCM", "Ot_Three.DCM"};
        EXPECT_EQ(names, expected) << split;
    }
    // Relies on the split run being the last, as its files are still in the folder. A frame's file
    // must say that it holds one frame, not the three of its source.
    EXPECT_EQ(Shell(std::string(kPython) + " -c \"import pydicom,sys; print(pydicom.dcmread(sys.argv[1]).NumberOfFrames)\" " +
                    (out / "Ct_Two0002.DCM").string()),
              "1\n");
}

// A DICOM export keeps an image stored deeper than 8 bits whole (its Bits
// Stored, SOP Instance UID and ORIGINAL type, read back with dcmdump) unless
// the resize box changes its pixels; then it is a DERIVED 8-bit copy, which
// the dialog says before anything is written. 8-bit images are derived
// copies either way.
TEST_F(ExportCommandsTest, DeepImagesKeepTheirStoredBitsUnlessResized)
{
    QM_REQUIRE_PEER(HaveTool("dcmdump"), "DCMTK's dcmdump");
    CKoDicomImageWrapperList list;
    Add(list, "cr12", "width=200 height=150 name=Dx^Fourteen bits=14 modality=DX sop=1.2.826.0.1.3680043.9.7777.330.1");
    Add(list, "cr12", "width=200 height=150 name=Mr^Sixteen bits=16 modality=MR sop=1.2.826.0.1.3680043.9.7777.330.2");
    Add(list, "colour", "width=8 height=8 name=Ot^Eight sop=1.2.826.0.1.3680043.9.7777.330.3");
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportFileFormat = 4; });
    // Joins the error output to the dump, so that a failed check shows why dcmdump could not read
    // the file.
    auto dump = [this](const char* name) { return Shell("dcmdump -q " + (out / name).string() + " 2>&1"); };
    struct Case {
        const char* name;
        bool resize;
        const char* note;
        const char* dxBits;
        bool dxKeepsUid;
    } cases[] = {
        {"as stored", false,
         "Images of more than 8 bits are written whole, with their stored bit depth and UIDs; the others as DERIVED "
         "copies with new SOP Instance UIDs.",
         "(0028,0101) US 14", true},
        {"resized", true,
         "Resized or filtered, the images are written as DERIVED 8-bit copies with new SOP Instance UIDs; images of "
         "up to 16 bits lose their stored depth.",
         "(0028,0101) US 8", false},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out);
        DialogScript script;
        KeepBoxHook();
        std::string shown;
        ClickOk(script, [&](CExportImagesDlg& dialog) {
            // Clicks only when the box differs from what the case needs, as a click toggles it and
            // the dialog opens with the stored setting.
            if ((dialog.GetResizeBox().GetCheck() != 0) != c.resize)
                ClickWindow(dialog.GetResizeBox());
            if (c.resize) {
                // A box under 50 pixels changes nothing: the note stays.
                Retype(dialog.GetSizeEdit(), "40 x 30");
                EXPECT_EQ(Text(dialog.GetDicomNote()), cases[0].note);
                // Half of 200 x 150 in both directions, so the larger sources do change and the
                // note must switch to the derived copies.
                Retype(dialog.GetSizeEdit(), "100 x 75");
            }
            // Copied out while the dialog exists; the comparison comes after the export, when its
            // controls are gone.
            shown = Text(dialog.GetDicomNote());
        });
        EXPECT_TRUE(qm::import_export::ExportImages(&list)) << c.name;
        EXPECT_EQ(shown, c.note) << c.name;
        const std::string dx = dump("Dx_Fourteen.DCM"), mr = dump("Mr_Sixteen.DCM"), ot = dump("Ot_Eight.DCM");
        // Bits Stored tells the two outcomes apart: 14 when the object is written whole, 8 when
        // its pixels were scaled.
        EXPECT_NE(dx.find(c.dxBits), std::string::npos) << c.name << "\n" << dx;
        EXPECT_NE(mr.find(c.resize ? "(0028,0101) US 8" : "(0028,0101) US 16"), std::string::npos) << c.name << "\n"
                                                                                                    << mr;
        // A whole copy is still the same object and keeps its UID, while changed pixels need a new
        // one. The check works both ways, so a UID kept after resizing fails too.
        EXPECT_EQ(dx.find("(0008,0018) UI [1.2.826.0.1.3680043.9.7777.330.1]") != std::string::npos, c.dxKeepsUid)
            << c.name;
        EXPECT_EQ(mr.find("(0008,0008) CS [ORIGINAL\\PRIMARY]") != std::string::npos, !c.resize) << c.name << "\n"
                                                                                                 << mr;
        EXPECT_EQ(mr.find("DERIVED") != std::string::npos, c.resize) << c.name;
        // The colour image is the derived copy in both runs.
        EXPECT_NE(ot.find("DERIVED"), std::string::npos) << c.name << "\n" << ot;
        EXPECT_EQ(ot.find("(0008,0018) UI [1.2.826.0.1.3680043.9.7777.330.3]"), std::string::npos) << c.name;
    }
    // The resized run stored its option with OK, so it is switched off again.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportResize = 0; });
}

TEST_F(ExportCommandsTest, ShownImageWithItsSelectionThroughTheSeam)
{
    // Done before the global functions are called below, so that they lead to the export commands.
    InstallImportExport();
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* wrapper = Add(list, "cr12", "width=200 height=100 name=Doe^John");
    ASSERT_GT(wrapper->LoadImages(nullptr), 0u);
    {
    DialogScript script;
    KeepBoxHook();
    ClickOk(script, [](CExportImagesDlg& dialog) {
        EXPECT_TRUE(dialog.GetSectionBox().IsWindowEnabled());
        EXPECT_FALSE(dialog.GetRealTimeBox().IsWindowEnabled());
        EXPECT_EQ(Text(dialog.GetSizeEdit()), "200 x 100");
        // The selection was enabled because the call passes a rectangle; ticking the box limits
        // the export to it.
        ClickWindow(dialog.GetSectionBox());
    });
    EXPECT_TRUE(::ExportImage(wrapper->GetFrameImage(0), wrapper, RECT{10, 10, 60, 40}));
    }
    // The selection runs from 10 to 60 across and from 10 to 40 down, which is 50 x 30 pixels.
    EXPECT_EQ(Shell("identify -format '%wx%h' " + (out / "Doe_John.JPG").string()), "50x30");
    // As DICOM the shown 12-bit image is a derived 8-bit copy, and the dialog
    // says so once the format is chosen; for JPEG it says nothing.
    {
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportFileFormat = 0; });
        DialogScript script;
        KeepBoxHook();
        ClickOk(script, [](CExportImagesDlg& dialog) {
            EXPECT_EQ(Text(dialog.GetDicomNote()), "");
            EXPECT_FALSE(dialog.GetDicomNote().IsWindowVisible());
            Choose(dialog.GetFormatList(), RowOf(dialog.GetFormatList(), "DICOM Image DCM"));
            EXPECT_EQ(Text(dialog.GetDicomNote()), "The image is written as shown: a DERIVED 8-bit copy of the 12-bit "
                                                   "stored image, with a new SOP Instance UID.");
            EXPECT_TRUE(dialog.GetDicomNote().IsWindowVisible());
        });
        // An empty rectangle means no selection, so the whole image is written.
        EXPECT_TRUE(::ExportImage(wrapper->GetFrameImage(0), wrapper, RECT{}));
        const std::string dumped = Shell("dcmdump -q " + (out / "Doe_John.DCM").string() + " 2>&1");
        EXPECT_NE(dumped.find("(0028,0101) US 8"), std::string::npos) << dumped;
        EXPECT_NE(dumped.find("DERIVED"), std::string::npos) << dumped;
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exportFileFormat = 0; });
    }
    // Cancel writes nothing.
    DialogScript cancel;
    KeepBoxHook();
    cancel.Add([](CDialog& dialog) { ClickWindow(dynamic_cast<CExportImagesDlg&>(dialog).GetCancelButton()); });
    EXPECT_FALSE(::ExportImage(wrapper->GetFrameImage(0), wrapper, RECT{}));
    // The JPEG and the DCM file from the two exports above; the cancelled one added nothing.
    EXPECT_EQ(Files(), 2u);
    // Without an image the call returns FALSE.
    EXPECT_FALSE(::ExportImage(nullptr, wrapper, RECT{}));
}

// The seam's save as one image: a 1000 x 500 layout of one image tile
// filled automatically in the layout dialog, then exported as one JPEG.
TEST_F(ExportCommandsTest, SeveralImagesSavedAsOneThroughTheLayoutDialog)
{
    InstallImportExport();
    const fs::path bin = data / "Bin";
    fs::create_directories(bin);
    // Describes the layout as JSON and has the script write it: a single image tile filling the
    // 1000 x 500 page.
    const auto wrote = Shell(std::string(kPython) + " " QM_SOURCE_DIR "/print_layout/model/tests/data/pil_files.py --write " +
                             (bin / "wide.PIL").string() +
                             " '{\"name\": \"Wide\", \"tiles\": [{\"type\": \"image\", \"rect\": [0, 0, 1000, 500], "
                             "\"id\": 1, \"modalities\": [\"CR\"]}]}'");
    ASSERT_TRUE(wrote.empty()) << wrote;
    ThePrintLayouts().Load(bin.c_str());
    // Stops here if the layout was not read, as the dialog finds it by the name stored below.
    ASSERT_EQ(ThePrintLayouts().GetCount(), 1);
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_saveAsOneLayoutFormat = "Wide";
        f.m_saveAsOneAutoPopulate = 1;
        f.m_saveAsOnePrintLabels = 0;
    });
    CKoDicomImageWrapperList list;
    ASSERT_NE(Add(list, "cr12", "width=200 height=100 name=Doe^John"), nullptr);
    DialogScript script;
    KeepBoxHook();
    // Two dialogs open one after the other, so the steps are queued in that order: the layout
    // dialog first, then the export options.
    script.Add([](CDialog& dialog) {
        auto* layout = dynamic_cast<CSaveMultipleImagesAsSingleImage*>(&dialog);
        ASSERT_NE(layout, nullptr);
        // The tile must already hold the image when the dialog opens, since automatic filling is
        // on. The cast relies on the layout written above, whose only tile is an image tile.
        EXPECT_NE(static_cast<COPPPrintImageLayoutImageTile*>(layout->m_layout.m_tiles[0])->m_image, nullptr);
        ClickWindow(layout->m_save);
    });
    // The longer side is scaled to 2024, which makes 2024 x 1012, and a border of 10 on each side
    // gives 2044 x 1032.
    ClickOk(script, [](CExportImagesDlg& dialog) { EXPECT_EQ(Text(dialog.GetSizeEdit()), "2044 x 1032"); });
    EXPECT_TRUE(::SaveImagesAsSingleImage(&list, FALSE));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(Files(), 1u);
    const fs::path written = fs::directory_iterator(out)->path();
    EXPECT_EQ(Shell("identify -format '%wx%h %[type]' " + written.string()), "2044x1032 Grayscale");
    // The border is white and the image fills the drawn area.
    EXPECT_EQ(Shell("convert " + written.string() + " -format '%[fx:int(255*p{3,3}.r)]' info:"), "255");
    EXPECT_NE(Shell("convert " + written.string() + " -format '%[fx:int(255*p{1000,500}.r)]' info:"), "255");
    // The list of layouts is shared by the whole program, so it is emptied before other tests run.
    ThePrintLayouts().RemoveAll();

    // An empty list opens nothing.
    CKoDicomImageWrapperList none;
    EXPECT_FALSE(::SaveImagesAsSingleImage(&none, FALSE));
}

// Needs no dialog or settings and therefore no fixture. The longer side becomes 2024 whichever way
// the page lies, and both sides gain 20 for the border: 500 x 1000 gives 1032 x 2044. Grey
// canvases have 8 bits and a palette of 256 entries, colour ones 24 bits and none.
TEST(SingleImageCanvas, ScaledLayoutWithItsBorder)
{
    struct Case {
        uint32_t width, height;
        BOOL mono;
        DWORD canvasWidth, canvasHeight, bits;
    } cases[] = {
        {1000, 500, TRUE, 2044, 1032, 8},
        {500, 1000, FALSE, 1032, 2044, 24},
        {2024, 2024, FALSE, 2044, 2044, 24},
    };
    for (const Case& c : cases) {
        RECT drawn{};
        // The function returns a raw pointer that the caller has to free, which the unique_ptr
        // takes over.
        std::unique_ptr<COIPImage> canvas(CreateSingleImageCanvas(c.width, c.height, c.mono, &drawn));
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->GetWidth(), c.canvasWidth);
        EXPECT_EQ(canvas->GetHeight(), c.canvasHeight);
        EXPECT_EQ(canvas->GetBitsPerPixel(), c.bits);
        EXPECT_EQ(drawn.left, 10);
        // The drawn area is the canvas without its two borders of 10 pixels: 2044 - 20 = 2024.
        EXPECT_EQ(drawn.right - drawn.left, static_cast<LONG>(c.canvasWidth - 20));
        EXPECT_EQ(canvas->GetPaletteCount(), c.mono ? 256u : 0u);
    }
    // A page without width has no scale, so no canvas is made. The rectangle is optional and may
    // be null.
    EXPECT_EQ(CreateSingleImageCanvas(0, 500, TRUE, nullptr), nullptr);
    // identify reads the saved picture at that size.
    if (HaveTool("identify")) {
        TempFolder folder{"qm-canvas"};
        std::unique_ptr<COIPImage> canvas(CreateSingleImageCanvas(1000, 500, TRUE, nullptr));
        COIPJpegImageWrite writer;
        ASSERT_TRUE(writer.Write((folder / "layout.jpg").c_str(), canvas.get(), 100, nullptr));
        EXPECT_EQ(Shell("identify -format '%wx%h' " + (folder / "layout.jpg").string()), "2044x1032");
    }
}

}  // namespace
}  // namespace qm::test::export_commands_test
