// The single-image page's copy, print, export and new-image commands over
// real files, clicked in its command list with labels drawn and areas
// selected by mouse drags: the clipboard's image against the file's pixels
// (the generator's formula), the labelled copies against the plain ones
// (also by ImageMagick's compare on the exported BMP files, whose sizes
// identify reads), the footnote band, the audit events at the Python
// listener, and the new image's UID, source reference and moved labels read
// back by dcmdump from the written file.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <fstream>

#include "annotations/install.h"
#include "annotations/label_manager.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "import_export_interface/export_images.h"
#include "import_export/export_images_dlg.h"
#include "import_export/install.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/single_image_page.h"
#include "printing_interface/print_images_dlg.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "viewing_peers.h"

namespace qm::test::single_image_output_test {
namespace {

namespace fs = std::filesystem;
using namespace qm::pages;

// The generator's grey value of first.dcm at a pixel.
int FirstPixel(int x, int y) { return (x * 37 + y * 11) % 256; }

// The length is compared first because the sizes are unsigned: with a text shorter than the
// ending, the subtraction would wrap round to a huge position.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The viewer's selection holds its last pixel: the cut is one wider and higher.
QSize CutSize(const CRect& selection) { return QSize(selection.Width() + 1, selection.Height() + 1); }

// One fixed pixel format lets copies be compared pixel by pixel whatever format the clipboard
// holds. An empty clipboard gives a null image, which the size checks of the tests catch.
QImage Pasted() { return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32); }

// The rectangle holding every pixel where the two images differ; empty when none does.
QRect Differences(const QImage& a, const QImage& b)
{
    // Starts as a null rectangle, which a union ignores, and grows with each differing pixel:
    // differences at (3, 4) and (10, 6) give x 3, y 4, width 8, height 3. The loop runs over the
    // first image's size, so the test compares the sizes before calling this.
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// What the print dialogs were handed: a copy of the image and whether it was the shown one.
class RecordingPrinter : public IPrintImagesDialogs {
public:
    // The list variants record nothing. A page command that went to one of them would show up as a
    // missing record in the print test.
    INT_PTR PrintImages(CWnd*, CKoDicomImageWrapperList*, CBackgroundImageDownloader*) override { return IDCANCEL; }
    INT_PTR PrintDICOMImages(CWnd*, CKoDicomImageWrapperList*, CBackgroundImageDownloader*) override { return IDCANCEL; }
    INT_PTR PrintImage(CWnd*, COIPImage* image, CKoDicomImageWrapper* wrapper) override { return Record(image, wrapper, false); }
    INT_PTR PrintDICOMImage(CWnd*, COIPImage* image, CKoDicomImageWrapper* wrapper) override { return Record(image, wrapper, true); }
    // The image is an own copy that can be examined after the command has ended. The handed
    // pointer is kept for its address alone and must not be followed, since a labelled copy may be
    // gone by then.
    struct Print {
        bool dicom;
        std::unique_ptr<COIPImage> image;
        const COIPImage* handed;
        CKoDicomImageWrapper* wrapper;
    };
    std::vector<Print> prints;

private:
    INT_PTR Record(COIPImage* image, CKoDicomImageWrapper* wrapper, bool dicom)
    {
        // Cloned during the call, while the image is sure to exist; a null image is recorded as
        // null, and the test then fails on it.
        prints.push_back({dicom, std::unique_ptr<COIPImage>(image ? image->Clone(TRUE) : nullptr), image, wrapper});
        return IDOK;
    }
};

class SingleImageOutput : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        QM_REQUIRE_PEER(HavePageFilePeers() && HavePeer("dcmdump") && HavePeer("identify") && HavePeer("compare"),
                        "dcmtk, imagemagick and python3-pydicom");
        qm::annotations::InstallAnnotations();
        // Copied before the fixture's own changes, because TearDown writes these fields back whole
        // to undo what SetUp and the tests set.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_useToolbarStyleViewing = 0;
            f.m_clipboardFootnote = 0;
        });
        ASSERT_TRUE(MakePageFiles("single", files.path().string()));
        std::ifstream listing(files.path() / "files.txt");
        for (std::string name; std::getline(listing, name);)
            if (!name.empty()) {
                ASSERT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
            }
    }
    // The recording printer is a local of its test's body, so the installed pointer is cleared
    // before the rest of the teardown can use it. The current tool is global and would otherwise
    // stay on the rectangle for the next test.
    void TearDown() override
    {
        InstallPrintImagesDialogs(nullptr);
        InstallImageExport(nullptr);
        PageFixture::TearDown();
        SetLabelManagerFactory(nullptr);
        oipCurrentTool.SetTool(kLabelToolSelect);
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }
    // The tests check pixels with the formula for first.dcm, so they rely on that file being the
    // first in the listing, at index 0.
    CPageViewImage& ShowFirst()
    {
        Images().Select(0, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    }
    // A rectangle label dragged in label mode; its bounds in image pixels.
    CRect DrawRectangle(CPageViewImage& page, CPoint from, CPoint to)
    {
        CLabelViewerControl& viewer = page.GetViewer();
        // The tool and the label mouse mode are both set before the drag, as the gesture means
        // something else in the select mode that SelectArea leaves behind.
        oipCurrentTool.SetTool(kLabelToolRectangle);
        viewer.SetMouseMode(CLabelViewerControl::kLabelMouseMode, TRUE);
        Drag(viewer, viewer.ImageToClient(from.x, from.y), viewer.ImageToClient(to.x, to.y));
        Settle();
        EXPECT_GT(page.GetLabelManager()->GetCount(), 0);
        // New labels go to the front of the list, so this is the one just drawn. Its bounds are
        // read back instead of taken from the arguments, as the way through client coordinates can
        // round them.
        return page.GetLabelManager()->Labels().front()->GetBounds();
    }
    // An area selected with "Area Select".
    CRect SelectArea(CPageViewImage& page, CPoint from, CPoint to)
    {
        CLabelViewerControl& viewer = page.GetViewer();
        // Replaces the label mode, so the drag selects an area and draws no further label. The
        // viewer returns the selection in image pixels, with the last pixel included.
        viewer.SetMouseMode(OIPIV_MODE_SELECT, TRUE);
        Drag(viewer, viewer.ImageToClient(from.x, from.y), viewer.ImageToClient(to.x, to.y));
        Settle();
        return viewer.GetSelection();
    }
    // "Image Operations", then the groups of the path, then the entry.
    void RunOperation(CPageViewImage& page, std::initializer_list<UINT> groups, UINT id)
    {
        // Every run starts at the page's top list, whatever an earlier one left open. With the
        // path {kSinglePrint} there are three clicks: Image Operations, the print group and the
        // entry. With an empty path there are two.
        COCTRLPGraphicButtonListCtrl* list = &page.GetCommands();
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, kSingleImageOperations));
        list = list->GetSubList(kSingleImageOperations);
        ASSERT_NE(list, nullptr);
        for (UINT group : groups) {
            ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, group));
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
        }
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, id));
    }
    // dcmdump is asked for a single tag and prints nothing when the file lacks it, so an empty
    // result means the tag is absent.
    std::string Dump(const fs::path& file, const char* tag)
    {
        return RunCommand({"dcmdump", "-q", "+P", tag, file.string()}).output;
    }
    // "Save As / Export Image" through the real export dialog to a BMP file.
    fs::path ExportThroughTheDialog(CPageViewImage& page, UINT id, const char* folder)
    {
        // Every call is given a folder name of its own, so the one file found there afterwards is
        // the file this call exported.
        const fs::path out = files.path() / folder;
        fs::create_directories(out);
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_exportTargetFolder = out.c_str();
            f.m_exportFileFormat = 2;
            f.m_exportOverwriteAction = 1;
            f.m_exportFileNameSpecification = 1;
            f.m_exportResize = 0;
            f.m_exportShowAdvancedOptions = 1;
        });
        // The first function runs the command that opens the dialog, and the second presses OK
        // inside it. The settings above are made beforehand so that the dialog needs no other
        // input.
        InDialog<CExportImagesDlg>([&] { RunOperation(page, {}, id); },
                                   [](CExportImagesDlg& dialog) { ClickButton(dialog.GetOkButton()); });
        Settle();
        // Returns on the first entry, so the line after the loop is reached only when the folder
        // is empty. The failure is then recorded without ASSERT, which a function returning a
        // value cannot use, and the caller gets an empty path.
        for (const auto& entry : fs::directory_iterator(out))
            return entry.path();
        ADD_FAILURE() << "nothing exported";
        return {};
    }

    TempFolder files{"qm-single-output"};
    CProgramConfigurationFields m_saved;
};

TEST_F(SingleImageOutput, TheCopiesWithLabelsDifferFromThePlainOnesOnlyUnderTheLabels)
{
    // The listener is connected before the page is used, so that both copies are reported to it.
    AuditPeer audit(files.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    CPageViewImage& page = ShowFirst();
    const CRect label = DrawRectangle(page, CPoint(5, 5), CPoint(40, 30));

    // The first copy by hand, with a look at the sub-list on the way.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), kSingleImageOperations));
    COCTRLPGraphicButtonListCtrl* operations = page.GetCommands().GetSubList(kSingleImageOperations);
    ASSERT_TRUE(operations && operations->IsWindowVisible());
    // With the variable set, a picture of the open sub-list is also written to that folder;
    // without it the step is left out.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(operations, std::string(docs) + "/single-image-operations.png"));
    }
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, kSingleCopy));
    // This copy is made while a label is already on the page, so the match with the formula also
    // shows that the plain command leaves labels out. At (7, 0), for example, 259 wraps round to
    // 3.
    const QImage plain = Pasted();
    ASSERT_EQ(plain.size(), QSize(64, 40));
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ASSERT_EQ(qGray(plain.pixel(x, y)), FirstPixel(x, y)) << x << "," << y;

    ASSERT_NO_FATAL_FAILURE(RunOperation(page, {}, kSingleCopyWithLabels));
    const QImage labelled = Pasted();
    ASSERT_EQ(labelled.size(), plain.size());
    const QRect changed = Differences(plain, labelled);
    ASSERT_FALSE(changed.isEmpty()) << "the label is burnt in";
    // The outline's pen may reach one pixel beyond the recorded bounds.
    const QRect allowed(label.left - 2, label.top - 2, label.Width() + 4, label.Height() + 4);
    // Two pixels are allowed on every side. Bounds from (5, 5) to (40, 30) give a rectangle at (3,
    // 3), 39 wide and 29 high, whose last column is 41.
    EXPECT_TRUE(allowed.contains(changed)) << changed.x() << "," << changed.y() << " " << changed.width() << "x"
                                           << changed.height();
    EXPECT_EQ(page.GetLabelManager()->GetCount(), 1) << "the page's labels stay";

    // The events reach the listener's process some time after the clicks, so the test waits for
    // both before reading them. They are then taken in the order of the commands, plain copy
    // first.
    ASSERT_TRUE(RunUntil([&] { return audit.PacketsOfType(7).size() >= 2; }, 30000)) << audit.Output();
    const std::vector<std::string> copies = audit.PacketsOfType(7);
    // The dataset's events name the image first.
    EXPECT_TRUE(EndsWith(PacketField(copies[0], "text"), "; Copy image to clipboard")) << copies[0];
    EXPECT_TRUE(EndsWith(PacketField(copies[1], "text"), "; Copy image with labels to clipboard")) << copies[1];
}

// The band needs both the switch and a text: the first case has only the text, the second only the
// switch, and neither makes the image higher.
TEST_F(SingleImageOutput, ASelectionCutsTheCopyAndTheFootnoteAddsItsBand)
{
    CPageViewImage& page = ShowFirst();
    const CRect selection = SelectArea(page, CPoint(10, 8), CPoint(50, 30));
    ASSERT_FALSE(selection.IsRectEmpty());
    struct Case {
        const char* name;
        int32_t footnote;
        const char* text;
        bool band;
    } cases[] = {{"no footnote", 0, "<PATIENTNAME>", false},
                 {"an empty footnote", 1, "", false},
                 {"a footnote", 1, "<PATIENTNAME>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changed between copies on the same open page with the same selection, so the footnote
        // settings have to be read anew at each copy.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_clipboardFootnote = c.footnote;
            f.m_clipboardFootnoteText = c.text;
        });
        ASSERT_NO_FATAL_FAILURE(RunOperation(page, {}, kSingleCopy));
        const QImage pasted = Pasted();
        // The band changes the height alone. A selection from 10 to 50 is 40 wide as a rectangle,
        // and its cut is 41 pixels wide.
        EXPECT_EQ(pasted.width(), CutSize(selection).width());
        if (c.band)
            EXPECT_GT(pasted.height(), CutSize(selection).height());
        else
            EXPECT_EQ(pasted.height(), CutSize(selection).height());
        // The cut starts at the selection's corner.
        EXPECT_EQ(qGray(pasted.pixel(0, 0)), FirstPixel(selection.left, selection.top));
        // A second pixel away from the corner would show a scaled or shifted cut. With the corner
        // at (10, 8) the two values are 202 and 79.
        EXPECT_EQ(qGray(pasted.pixel(3, 2)), FirstPixel(selection.left + 3, selection.top + 2));
    }
}

TEST_F(SingleImageOutput, PrintsGetTheShownImageOrALabelledCopyAndExportsWriteThem)
{
    // Declared in the test so that the records can be read after each command; TearDown takes the
    // pointer out again.
    RecordingPrinter printer;
    InstallPrintImagesDialogs(&printer);
    qm::import_export::InstallImportExport();
    AuditPeer audit(files.path().string());
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    // Windows and DICOM printers.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_supportedPrinterTypes = 3; });
    CPageViewImage& page = ShowFirst();
    DrawRectangle(page, CPoint(5, 5), CPoint(40, 30));

    const struct {
        UINT id;
        bool dicom;
        bool labels;
    } prints[] = {{kSingleWindowsPrint, false, false},
                  {kSingleWindowsPrintWithLabels, false, true},
                  {kSingleDicomPrint, true, false},
                  {kSingleDicomPrintWithLabels, true, true}};
    for (const auto& p : prints) {
        SCOPED_TRACE(p.id);
        ASSERT_NO_FATAL_FAILURE(RunOperation(page, {kSinglePrint}, p.id));
        ASSERT_FALSE(printer.prints.empty());
        const RecordingPrinter::Print& print = printer.prints.back();
        EXPECT_EQ(print.dicom, p.dicom);
        // The dialogs get the page's own wrapper with and without labels; only the image handed
        // over differs.
        EXPECT_EQ(print.wrapper, page.GetCurrentWrapper());
        ASSERT_NE(print.image, nullptr);
        // Without labels the shown image itself; with them a copy of its size.
        EXPECT_EQ(print.handed == page.GetDisplayedImage(), !p.labels);
        EXPECT_EQ(print.image->GetWidth(), 64u);
        EXPECT_EQ(print.image->GetHeight(), 40u);
    }
    // One record for each command: none printed twice and none went to the dialogs for whole
    // lists.
    EXPECT_EQ(printer.prints.size(), std::size(prints));

    const fs::path plain = ExportThroughTheDialog(page, kSingleExport, "plain");
    const fs::path labelled = ExportThroughTheDialog(page, kSingleExportWithLabels, "labelled");
    EXPECT_EQ(RunCommand({"identify", "-format", "%wx%h", plain.string()}).output, "64x40");
    EXPECT_EQ(RunCommand({"identify", "-format", "%wx%h", labelled.string()}).output, "64x40");
    // compare prints the number of differing pixels: none between two
    // plain exports, some under the label.
    const fs::path again = ExportThroughTheDialog(page, kSingleExport, "again");
    // Two plain exports must agree fully. Without this check, a difference between the plain and
    // the labelled file could come from the export itself.
    EXPECT_EQ(RunCommand({"compare", "-metric", "AE", plain.string(), again.string(), "null:"}).output, "0");
    const std::string differing = RunCommand({"compare", "-metric", "AE", plain.string(), labelled.string(), "null:"}).output;
    // atoi reads the number at the start of the output. A message without one gives 0, so a failed
    // comparison does not pass as a difference.
    EXPECT_GT(std::atoi(differing.c_str()), 0) << differing;

    // Waits for the three exports and for the two type 20 events. The type 19 events are read
    // straight afterwards, as their prints were made before those.
    ASSERT_TRUE(RunUntil([&] { return audit.PacketsOfType(5).size() >= 3 && audit.PacketsOfType(20).size() >= 2; },
                         30000))
        << audit.Output();
    EXPECT_EQ(audit.PacketsOfType(19).size(), 2u);
    EXPECT_TRUE(EndsWith(PacketField(audit.PacketsOfType(19)[0], "text"), "; Print image(s)"));
    // Index 1 is the second export, the labelled one; the plain exports came before and after it.
    EXPECT_TRUE(EndsWith(PacketField(audit.PacketsOfType(5)[1], "text"), "; Export image with labels"));
}

TEST_F(SingleImageOutput, ANewImageFromTheSelectionIsDerivedWithItsLabelsMoved)
{
    CPageViewImage& page = ShowFirst();
    // Nothing is selected yet, so the command must answer with a message. The image count is read
    // after this attempt and is the base for the later check.
    ASSERT_NO_FATAL_FAILURE(RunOperation(page, {}, kSingleNewImageFromSelection));
    EXPECT_TRUE(Saw("No Portion Of The Image Was Selected"));
    const INT_PTR before = Images().GetCount();

    // The label is drawn before the area is selected and lies inside it, so that it has a place in
    // the cut image.
    const CRect label = DrawRectangle(page, CPoint(20, 12), CPoint(40, 30));
    const CRect selection = SelectArea(page, CPoint(10, 5), CPoint(50, 35));
    ASSERT_FALSE(selection.IsRectEmpty());
    CKoDicomImageWrapper* source = page.GetCurrentWrapper();
    // Kept as a string of its own, because the page's current image becomes the new one with the
    // next command.
    const std::string sourceUid = GetDicomString(*source, 0x00080018).GetString();
    ASSERT_NO_FATAL_FAILURE(RunOperation(page, {}, kSingleNewImageFromSelection));

    ASSERT_EQ(Images().GetCount(), before + 1) << "the current image stays in the list";
    CKoDicomImageWrapper* made = page.GetCurrentWrapper();
    ASSERT_NE(made, source);
    // With the old count as index, this is the entry after the former last one: the new image is
    // appended and becomes the current one.
    EXPECT_EQ(made, Images()[before]);
    EXPECT_TRUE(made->modified);
    // Until SaveAs below, the image exists only in memory: it has no file name and is marked as
    // modified.
    EXPECT_TRUE(made->fileName.IsEmpty());
    ASSERT_NE(page.GetWorkingImage(), nullptr);
    // A selection from (10, 5) to (50, 35) gives an image 41 pixels wide and 31 high, its last row
    // and column included.
    EXPECT_EQ(page.GetWorkingImage()->GetWidth(), static_cast<DWORD>(CutSize(selection).width()));
    EXPECT_EQ(page.GetWorkingImage()->GetHeight(), static_cast<DWORD>(CutSize(selection).height()));
    RGBQUAD corner{};
    ASSERT_TRUE(page.GetWorkingImage()->GetPixelColor(0, 0, &corner));
    EXPECT_EQ(corner.rgbRed, FirstPixel(selection.left, selection.top));

    // Written out, dcmdump reads a new instance referring to the source.
    const fs::path written = files.path() / "made.dcm";
    ASSERT_TRUE(made->SaveAs(written.c_str()));
    const std::string sop = Dump(written, "0008,0018");
    // The new image must have an instance UID of its own. The source's UID may appear only in the
    // source image sequence, which the next check reads.
    EXPECT_EQ(sop.find(sourceUid), std::string::npos) << sop;
    EXPECT_NE(Dump(written, "0008,2112").find(sourceUid), std::string::npos) << Dump(written, "0008,2112");
    // The blanks around the number make it match whole: 31 is not found within 310 or 131.
    EXPECT_NE(Dump(written, "0028,0010").find(" " + std::to_string(CutSize(selection).height()) + " "), std::string::npos);
    EXPECT_NE(Dump(written, "c000,0007"), "");

    // The page shows the new image's labels, moved with the cut.
    ASSERT_EQ(page.GetLabelManager()->GetCount(), 1);
    CRect moved = label;
    // Only the position changes: bounds from (20, 12) to (40, 30) under a selection starting at
    // (10, 5) become (10, 7) to (30, 25).
    moved.OffsetRect(-selection.left, -selection.top);
    EXPECT_EQ(page.GetLabelManager()->Labels().front()->GetBounds(), moved);
    // Read from the written file into a separate manager, which shows that the moved bounds were
    // stored and not just displayed by the page.
    CLabelManagerImg reread;
    ASSERT_TRUE(LoadImageLabels(Ko::Dicom::Dataset(Ko::Path(written.c_str())), reread));
    ASSERT_EQ(reread.GetCount(), 1);
    EXPECT_EQ(reread.Labels().front()->GetBounds(), moved);
    // The source still has its single frame, so the cut was not added to it.
    EXPECT_EQ(source->GetFrameCount(), 1);
}

}  // namespace
}  // namespace qm::test::single_image_output_test
