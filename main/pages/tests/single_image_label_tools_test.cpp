// The single-image page's measuring and drawing tools under real presses,
// moves and releases on its viewer, inside a real main dialog over a scratch
// image database: what the viewer shows while the button is held and after
// it is let go (its pixels as they stand, without asking it to paint), the
// labels the gestures leave, and the pen's freehand lines in the file the
// page saves.
#include <gtest/gtest.h>

#include <QImage>
#include <QVariant>
#include <QWidget>
#include <string>
#include <vector>

#include "annotations/calibrate_measurements_dlg.h"
#include "annotations/install.h"
#include "annotations/label_manager.h"
#include "annotations/label_measurement.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "capture/iadll_manager.h"
#include "dicom_adapters/image_type.h"
#include "imaging_ui/current_tool.h"
#include "page_test_files.h"
#include "pages/single_image_commands.h"
#include "pages/single_image_page.h"
#include "platform/ui/dc_window.h"
#include "saving_world.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/peer.h"

namespace qm::test {
namespace {

constexpr UINT kMeasure = 32805;
constexpr UINT kCalibrate = 32804;
constexpr UINT kPen = 32837;
constexpr UINT kRectangle = 32842;

// The viewer's client area as it stands on the screen now: its window's
// pixels, read without a paint.
QImage Shown(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    CClientDC dc(&window);
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

// Pixels that differ between two pictures within `radius` of a point.
int ChangedNear(const QImage& a, const QImage& b, CPoint at, int radius)
{
    int count = 0;
    for (int y = std::max(0, at.y - radius); y <= std::min(a.height() - 1, at.y + radius); ++y)
        for (int x = std::max(0, at.x - radius); x <= std::min(a.width() - 1, at.x + radius); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

int Changed(const QImage& a, const QImage& b)
{
    return ChangedNear(a, b, CPoint(a.width() / 2, a.height() / 2), std::max(a.width(), a.height()));
}

// Pixels of the pen's colour (the pencil's built-in blue) within `radius` of a point.
int PenPixelsNear(const QImage& picture, CPoint at, int radius)
{
    int count = 0;
    for (int y = std::max(0, at.y - radius); y <= std::min(picture.height() - 1, at.y + radius); ++y)
        for (int x = std::max(0, at.x - radius); x <= std::min(picture.width() - 1, at.x + radius); ++x)
            count += picture.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
    return count;
}

class SingleImageLabelTools : public SavingWorld {
protected:
    void SetUp() override
    {
        SavingWorld::SetUp();
        qm::annotations::InstallAnnotations();
        QM_REQUIRE_PEER(HavePageFilePeers(), "dcmtk and python3-pydicom");
        ASSERT_TRUE(MakePageFiles("saving", files.path().string()));
        GetIADLLManager().UnloadAll();
    }
    void TearDown() override
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        oipCurrentTool.SetTool(kLabelToolSelect);
        SavingWorld::TearDown();
    }
    // The stored copy of a file of the saving set (original.dcm unless
    // named), open as the page's only image.
    CPageViewImage& Open(const char* name = "original.dcm")
    {
        MakeDialog();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_useToolbarStyleViewing = 0;
            f.m_modifiedImageSaving = 1;
        });
        const fs::path source = files / name;
        EXPECT_TRUE(theImageDatabase.AddImageFromFile(source.c_str()));
        CKoDicomImageWrapper probe;
        EXPECT_TRUE(probe.LoadFromFile(source.c_str()));
        stored = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), GetDicomString(probe, 0x00080018))
                     .GetString();
        EXPECT_NE(Images().AddFromFile(stored.c_str()), nullptr);
        Images().Select(0, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    }
    // A tool of the Labels list, chosen by clicks (Calibrate Image sits in a
    // sub-list of its own name).
    void Choose(CPageViewImage& page, UINT tool)
    {
        COCTRLPGraphicButtonListCtrl* list = &page.GetCommands();
        std::vector<UINT> groups{qm::pages::kSingleLabels};
        if (tool == kCalibrate)
            groups.push_back(kCalibrate);
        for (UINT group : groups) {
            ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, group));
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
        }
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, tool));
        Settle();
    }
    // The calibration dialog, answered with an actual distance of 20 mm.
    void AnswerCalibration(bool& asked)
    {
        qm::test::WhenModal([&asked](QWidget* widget) {
            const QVariant handle = widget->property("qmWindowHandle");
            CWnd* calibrate =
                handle.isValid() ? CWnd::FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr;
            if (!calibrate) {
                widget->close();
                return;
            }
            asked = true;
            QWidget* actual = calibrate->GetDlgItem(CCalibrateMeasurementsDlg::kActual)->GetWidget();
            actual->setFocus();
            qm::test::PressKey(actual, Qt::Key_A, {}, Qt::ControlModifier);
            qm::test::PressKey(actual, Qt::Key_Delete);
            qm::test::TypeText(actual, "20");
            CRect rect;
            CWnd* ok = calibrate->GetDlgItem(IDOK);
            ok->GetClientRect(&rect);
            Click(*ok, rect.CenterPoint());
        });
    }
    // Go Back with Yes to the save question; the labels stored in the file.
    void SaveAndReadBack(CPageViewImage& page, CLabelManagerImg& back)
    {
        answers = {IDYES};
        CRect rect;
        page.GetGoBack().GetClientRect(&rect);
        Click(page.GetGoBack(), rect.CenterPoint());
        Settle();
        ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
        CKoDicomImageWrapper reread;
        ASSERT_TRUE(reread.LoadFromFile(stored.c_str()));
        ASSERT_TRUE(HasImageLabelData(reread)) << "the labels went into the file";
        UINT size = 0;
        const std::unique_ptr<BYTE[]> blob = GetImageLabelData(reread, size);
        ASSERT_NE(blob, nullptr);
        ASSERT_TRUE(back.LoadLabels(blob.get(), size));
    }

    TempFolder files{"qm-single-label-tools"};
    fs::path stored;
};

// Measure and Calibrate Image place their line point by point. From the
// first press on, the line to the pointer and the total length written at
// the first point follow the mouse, with the button held or not; letting
// the button go keeps the line under way, and the double click ends it: a
// measurement label, or the calibration dialog with the line gone again.
TEST_F(SingleImageLabelTools, MeasuringShowsTheLengthToThePointerUntilTheDoubleClick)
{
    struct Case {
        const char* name;
        UINT tool;
        bool drag;  // press there and drag, else click and move
    } cases[] = {
        {"measure, press and drag", kMeasure, true},
        {"measure, clicks", kMeasure, false},
        {"calibrate, press and drag", kCalibrate, true},
        {"calibrate, clicks", kCalibrate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageViewImage& page = Open();
        CLabelManagerImg* labels = page.GetLabelManager();
        ASSERT_NE(labels, nullptr);
        ASSERT_NO_FATAL_FAILURE(Choose(page, c.tool));
        CLabelViewerControl& viewer = page.GetViewer();
        const auto at = [&](int x, int y) { return viewer.ImageToClient(x, y); };
        const Qt::MouseButton held = c.drag ? Qt::LeftButton : Qt::NoButton;
        const QImage before = Shown(viewer);

        SendMouse(viewer, QEvent::MouseButtonPress, at(20, 100));
        if (!c.drag)
            SendMouse(viewer, QEvent::MouseButtonRelease, at(20, 100));
        SendMouse(viewer, QEvent::MouseMove, at(60, 100), held);
        SendMouse(viewer, QEvent::MouseMove, at(100, 100), held);
        Settle();
        const QImage halfway = Shown(viewer);
        EXPECT_GT(ChangedNear(before, halfway, at(80, 100), 2), 0) << "the line reaches the pointer";
        EXPECT_EQ(ChangedNear(before, halfway, at(140, 100), 2), 0) << "and no further";
        SendMouse(viewer, QEvent::MouseMove, at(140, 100), held);
        SendMouse(viewer, QEvent::MouseMove, at(180, 100), held);
        Settle();
        const QImage further = Shown(viewer);
        EXPECT_GT(ChangedNear(before, further, at(140, 100), 2), 0) << "the line follows the pointer";
        EXPECT_GT(ChangedNear(halfway, further, at(20, 100), 12), 20) << "the length at the first point grows";
        if (c.drag)
            SendMouse(viewer, QEvent::MouseButtonRelease, at(180, 100));
        Settle();
        EXPECT_EQ(Changed(further, Shown(viewer)), 0) << "letting go leaves the line as it stands";
        EXPECT_EQ(labels->GetCount(), 0);
        ASSERT_NE(labels->GetConstructing(), nullptr) << "the line is still being placed";

        SendMouse(viewer, QEvent::MouseMove, at(180, 140), Qt::NoButton);
        Settle();
        const QImage turned = Shown(viewer);
        EXPECT_EQ(ChangedNear(before, turned, at(140, 100), 2), 0) << "the earlier line is gone";
        EXPECT_GT(ChangedNear(before, turned, at(100, 120), 2), 0) << "the line runs to the pointer";

        bool asked = false;
        if (c.tool == kCalibrate)
            AnswerCalibration(asked);
        DoubleClick(viewer, at(180, 140));
        Settle();
        const QImage ended = Shown(viewer);
        if (c.tool == kMeasure) {
            ASSERT_EQ(labels->GetCount(), 1);
            auto* measurement = dynamic_cast<CLabelMeasurement*>(labels->Labels().front());
            ASSERT_NE(measurement, nullptr);
            // Only presses made points: the release of the drag made none.
            ASSERT_EQ(measurement->GetPointCount(), 2);
            EXPECT_EQ(measurement->GetPoint(0), CPoint(20, 100));
            EXPECT_EQ(measurement->GetPoint(1), CPoint(180, 140));
            EXPECT_GT(ChangedNear(before, ended, at(100, 120), 2), 0) << "the label is drawn where the line was";
            EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolSelect);
        } else {
            EXPECT_TRUE(asked) << "the double click asked for the actual distance";
            EXPECT_EQ(labels->GetCount(), 0) << "a calibration line is no label";
            EXPECT_EQ(labels->GetConstructing(), nullptr);
            EXPECT_NE(page.GetCalibrationFactor(), 1.0);
            EXPECT_EQ(Changed(before, ended), 0) << "the calibration line and its length are gone";
            EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolMeasurement);
        }
        dialog->DestroyWindow();
        dialog.reset();
    }
}

// A line measured by clicks reads the length the image's pixel spacing
// gives; an image that has none is measured at the default resolution of
// 150 dots per inch, and a hand calibration made with Calibrate Image
// scales what the next line reads. The length is the one written in the
// file the page saves.
TEST_F(SingleImageLabelTools, AMeasuredLineReadsThePhysicalLengthOfItsPixels)
{
    struct Case {
        const char* name;
        const char* file;
        bool calibrateFirst;  // a 160-pixel line calibrated to 20 mm first
        int length;           // pixels of the measured line
        uint32_t resolution;  // dots per inch the label measures with
        const char* shown;
    } cases[] = {
        {"Imager Pixel Spacing 0.1 mm", "spaced.dcm", false, 160, 254, "16.00 mm"},
        {"no pixel spacing", "original.dcm", false, 160, 150, "27.09 mm"},
        {"no pixel spacing, calibrated by hand", "original.dcm", true, 80, 150, "10.00 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageViewImage& page = Open(c.file);
        CLabelManagerImg* labels = page.GetLabelManager();
        ASSERT_NE(labels, nullptr);
        CLabelViewerControl& viewer = page.GetViewer();
        const auto at = [&](int x, int y) { return viewer.ImageToClient(x, y); };
        if (c.calibrateFirst) {
            ASSERT_NO_FATAL_FAILURE(Choose(page, kCalibrate));
            bool asked = false;
            AnswerCalibration(asked);
            Click(viewer, at(20, 60));
            Settle();
            DoubleClick(viewer, at(180, 60));
            Settle();
            ASSERT_TRUE(asked);
        }
        // The stored copy keeps the labels an earlier case saved into it.
        const int before = labels->GetCount();
        ASSERT_NO_FATAL_FAILURE(Choose(page, kMeasure));
        Click(viewer, at(20, 100));
        Settle();
        SendMouse(viewer, QEvent::MouseMove, at(20 + c.length, 100), Qt::NoButton);
        DoubleClick(viewer, at(20 + c.length, 100));
        Settle();
        ASSERT_EQ(labels->GetCount(), before + 1);

        CLabelManagerImg back;
        ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(page, back));
        ASSERT_EQ(back.GetCount(), before + 1);
        auto* measurement = dynamic_cast<CLabelMeasurement*>(back.Labels().front());
        ASSERT_NE(measurement, nullptr);
        ASSERT_EQ(measurement->GetPointCount(), 2);
        EXPECT_EQ(measurement->GetPoint(1).x - measurement->GetPoint(0).x, c.length);
        EXPECT_EQ(measurement->Type().xResolution, c.resolution);
        EXPECT_EQ(measurement->Type().yResolution, c.resolution);
        EXPECT_EQ(std::string(measurement->FormatTotal(measurement->GetTotalLength(false)).GetString()), c.shown);
        dialog->DestroyWindow();
        dialog.reset();
    }
}

// The pen draws while the button is held, over the labels already there
// without taking them up (a press on the handle of the selected rectangle
// draws rather than resizes it); each stroke becomes a freehand line label,
// the pen stays chosen for the next one, and the strokes are saved with the
// image point by point.
TEST_F(SingleImageLabelTools, ThePenDrawsFreehandLinesThatAreSavedWithTheImage)
{
    CPageViewImage& page = Open();
    CLabelManagerImg* labels = page.GetLabelManager();
    ASSERT_NE(labels, nullptr);
    CLabelViewerControl& viewer = page.GetViewer();
    const auto at = [&](int x, int y) { return viewer.ImageToClient(x, y); };

    ASSERT_NO_FATAL_FAILURE(Choose(page, kRectangle));
    Drag(viewer, at(30, 30), at(90, 70));
    Settle();
    ASSERT_EQ(labels->GetCount(), 1);
    CLabelObject* rectangle = labels->Labels().front();
    ASSERT_TRUE(rectangle->IsSelected());
    const CRect box = rectangle->GetBounds();

    ASSERT_NO_FATAL_FAILURE(Choose(page, kPen));
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolPencil);
    const QImage before = Shown(viewer);
    // From the rectangle's top-left handle down and to the right, then up.
    const std::vector<CPoint> stroke{{box.left, box.top}, {60, 100}, {100, 120}, {140, 110}, {160, 60}};
    SendMouse(viewer, QEvent::MouseButtonPress, at(stroke[0].x, stroke[0].y));
    for (size_t i = 1; i < stroke.size(); ++i)
        SendMouse(viewer, QEvent::MouseMove, at(stroke[i].x, stroke[i].y), Qt::LeftButton);
    Settle();
    const QImage drawing = Shown(viewer);
    EXPECT_GT(PenPixelsNear(drawing, at(80, 110), 3), 0) << "the stroke shows while the button is held";
    EXPECT_GT(PenPixelsNear(drawing, at(150, 85), 3), 0);
    EXPECT_EQ(PenPixelsNear(before, at(80, 110), 3), 0);
    EXPECT_EQ(labels->GetCount(), 1) << "nothing is added before the release";
    SendMouse(viewer, QEvent::MouseButtonRelease, at(160, 60));
    Settle();
    ASSERT_EQ(labels->GetCount(), 2);
    auto* pencil = dynamic_cast<CLabelPencil*>(labels->Labels().front());
    ASSERT_NE(pencil, nullptr) << "the stroke is a freehand line label";
    EXPECT_EQ(pencil->GetPointCount(), 6) << "the press, four moves and the release";
    EXPECT_EQ(rectangle->GetBounds(), box) << "the rectangle under the pen was not resized";
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolPencil) << "the pen stays chosen";
    viewer.Invalidate(FALSE);
    Settle();
    EXPECT_GT(PenPixelsNear(Shown(viewer), at(80, 110), 3), 0) << "the label is drawn where the stroke was";

    // A second stroke, and a click, which leaves a dot of two equal points.
    Drag(viewer, at(120, 150), at(200, 170), Qt::LeftButton, Qt::NoModifier, 3);
    Click(viewer, at(220, 40));
    Settle();
    ASSERT_EQ(labels->GetCount(), 4);
    EXPECT_TRUE(labels->IsModified());
    EXPECT_FALSE(page.IsImageModified()) << "the pen leaves the pixels alone";

    std::vector<std::vector<CPoint>> drawn;
    for (CLabelObject* label : labels->Labels())
        if (auto* line = dynamic_cast<CLabelPencil*>(label)) {
            std::vector<CPoint> points;
            for (int i = 0; i < line->GetPointCount(); ++i)
                points.emplace_back(line->Common().x + line->OffsetsX()[size_t(i)],
                                    line->Common().y + line->OffsetsY()[size_t(i)]);
            drawn.push_back(points);
        }
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].size(), 2u);
    EXPECT_EQ(drawn[0][0], drawn[0][1]) << "the click";
    EXPECT_EQ(drawn[1].size(), 5u) << "press, three moves, release";
    EXPECT_NEAR(drawn[2].front().x, stroke.front().x, 1) << "the first stroke began on the handle";
    EXPECT_NEAR(drawn[2].front().y, stroke.front().y, 1);

    CLabelManagerImg back;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(page, back));
    ASSERT_EQ(back.GetCount(), 4);
    std::vector<std::vector<CPoint>> read;
    for (CLabelObject* label : back.Labels())
        if (auto* line = dynamic_cast<CLabelPencil*>(label)) {
            std::vector<CPoint> points;
            for (int i = 0; i < line->GetPointCount(); ++i)
                points.emplace_back(line->Common().x + line->OffsetsX()[size_t(i)],
                                    line->Common().y + line->OffsetsY()[size_t(i)]);
            read.push_back(points);
        }
    EXPECT_EQ(read, drawn) << "the freehand lines come back point by point";
    ASSERT_NE(dynamic_cast<CLabelRectangle*>(back.Labels().back()), nullptr);
    EXPECT_EQ(back.Labels().back()->GetBounds(), box);
}

}  // namespace
}  // namespace qm::test
