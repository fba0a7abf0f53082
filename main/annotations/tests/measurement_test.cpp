// The measurement label: the hand-computed length table on the label and
// through pydicom images in the stand-in viewer, its record against the
// Python struct peer, its defaults block, editing and the drag status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "annotations/label_defaults.h"
#include "annotations/label_measurement.h"
#include "blob_support.h"
#include "dicom_adapters/dataset_images.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"
#include "platform/ui/dc.h"

#include <QImage>

namespace {

using annotations_test::LabelWindow;
using annotations_test::SystemPython;

// One case of the table: the resolution on each axis, the second point's offset in pixels, the
// calibration factor k and the expected texts. Each axis is divided by its own resolution before
// the two are combined: 100 and 200 pixels at 100 and 200 dpi are one inch each way, so 1.41 in. A
// resolution of 0 has to give a length of zero and not a division by zero.
struct LengthRow {
    uint32_t rx, ry;
    int dx, dy;
    double k;
    const char *in, *cm, *mm;
};

// 96 dpi is 37.80 dots per cm, so one inch is 2.5397 cm: "2.54".
const LengthRow kRows[] = {
    {96, 96, 96, 0, 1.0, "1.00 in", "2.54 cm", "25.40 mm"},
    {96, 96, 300, 400, 1.0, "5.21 in", "13.23 cm", "132.28 mm"},
    {254, 254, 254, 0, 1.0, "1.00 in", "2.54 cm", "25.40 mm"},
    {254, 254, 254, 0, 0.5, "0.50 in", "1.27 cm", "12.70 mm"},
    {100, 100, 100, 0, 1.0, "1.00 in", "2.54 cm", "25.40 mm"},
    {100, 200, 100, 200, 1.0, "1.41 in", "3.59 cm", "35.92 mm"},
    {0, 96, 96, 0, 1.0, "0.00 in", "0.00 cm", "0.00 mm"},
};

// The length carries all three units at once, and FormatTotal chooses by the label's unit field.
// The result is ordered inches, centimetres, millimetres, and the label is left set to
// millimetres, so a caller that needs its old unit must set it again.
std::vector<CString> TotalsInEveryUnit(CLabelMeasurement& label)
{
    std::vector<CString> out;
    for (uint32_t unit : {kMeasureInches, kMeasureCentimeters, kMeasureMillimeters}) {
        label.Type().unit = unit;
        out.push_back(label.FormatTotal(label.GetTotalLength(false)));
    }
    return out;
}

// Needs no window or image, as the label works out its length from its own resolution, factor and
// points. For 300 by 400 pixels at 96 dpi the diagonal is 500 pixels: 500 / 96 = 5.21 in, and 500
// / 37.80 = 13.23 cm.
TEST(MeasurementLengths, HandComputedTableOnTheLabel)
{
    for (const LengthRow& row : kRows) {
        CLabelMeasurement label;
        label.SetResolution(row.rx, row.ry);
        label.SetCalibration(row.k);
        // The anchor is away from 0,0 so that a length wrongly including the position would show
        // up.
        label.SetPoints(CPoint(7, 9), {0, row.dx}, {0, row.dy});
        const auto totals = TotalsInEveryUnit(label);
        EXPECT_EQ(totals[0], CString(row.in)) << row.rx << " " << row.dx << "," << row.dy;
        EXPECT_EQ(totals[1], CString(row.cm)) << row.rx << " " << row.dx << "," << row.dy;
        EXPECT_EQ(totals[2], CString(row.mm)) << row.rx << " " << row.dx << "," << row.dy;
    }
    // The centimetres are not 2.54 times the inches: 96 * 100 / 3780.
    CLabelMeasurement label;
    label.SetResolution(96, 96);
    label.SetCalibration(1.0);
    label.SetPoints(CPoint(0, 0), {0, 96}, {0, 0});
    // The tolerance is tight enough to tell 2.5396825 from 2.54, which the two decimals of the
    // formatted text cannot do.
    EXPECT_NEAR(label.GetTotalLength(false).centimeters, 2.5396825, 1e-6);
    label.SetCalibration(2.0);
    EXPECT_NEAR(label.GetTotalLength(false).inches, 2.0, 1e-12);
    // The factor of 2 is still set here. The uncalibrated total must ignore it and stay at 96 /
    // 37.80 * 10 = 25.396825 mm.
    EXPECT_NEAR(label.GetUncalibratedTotalLength().millimeters, 25.396825, 1e-5);
}

// Lines drawn in the window start from the class-wide defaults and need the global current tool.
// The fixture saves the defaults, puts them back and returns the tool to select, so that one
// test's drawing does not change the next.
class MeasurementInViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        savedCommon = CLabelMeasurement::DefaultCommon();
        savedType = CLabelMeasurement::DefaultType();
    }
    void TearDown() override
    {
        CLabelMeasurement::DefaultCommon() = savedCommon;
        CLabelMeasurement::DefaultType() = savedType;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    LabelCommonRecord savedCommon{};
    LabelMeasurementRecord savedType{};
};

// Follows the spacing through the whole chain: a Python script writes an image with it, the
// dataset image turns it into a resolution, clicks draw the label on that image, and a second
// script decodes the saved labels.
TEST_F(MeasurementInViewer, PydicomSpacingGivesTheTableThroughClicksAndThePeerReadsTheRecord)
{
    QM_REQUIRE_PEER(annotations_test::HavePythonModules("numpy, pydicom"), "python3-pydicom and python3-numpy");
    // The reference points into the constant table above, which lives as long as the program.
    struct SpacingRow {
        const char* spacing;
        long dpi;
        const LengthRow& row;
    };
    // The resolution is 25.4 divided by the spacing in millimetres: 25.4 / 0.1 = 254 and 25.4 /
    // 0.254 = 100. The script gets the same spacing for both axes, so the table rows with unequal
    // or zero resolution stay with the test on the bare label.
    const SpacingRow rows[] = {{"0.26458333333333", 96, kRows[0]}, {"0.26458333333333", 96, kRows[1]},
                               {"0.1", 254, kRows[2]},             {"0.1", 254, kRows[3]},
                               {"0.254", 100, kRows[4]}};
    qm::test::TempFolder folder;
    for (const SpacingRow& r : rows) {
        const std::string file = (folder / "spaced.dcm").string();
        ASSERT_EQ(qm::test::RunCommand({SystemPython(), std::string(QM_TEST_DATA_DIR) + "/make_image.py", file,
                                        "grey", "500", "480", r.spacing, r.spacing})
                      .exitCode,
                  0);
        Ko::Dicom::Dataset dataset{Ko::Path(file)};
        ASSERT_TRUE(!!dataset);
        LabelWindow window;
        ASSERT_TRUE(window.Make(520, 500));
        // The window takes over the image and deletes it in its destructor.
        window.SetImage(GetDatasetImage(dataset, FALSE, 0));
        ASSERT_NE(window.GetLabelViewImage(), nullptr);
        LONG rx = 0, ry = 0;
        window.GetLabelViewImage()->GetResolution(&rx, &ry);
        EXPECT_EQ(rx, r.dpi) << r.spacing;
        EXPECT_EQ(ry, r.dpi) << r.spacing;
        // Set before the clicks, because the new label is expected to carry the manager's factor:
        // the fourth case has 0.5 and should read 0.50 in.
        window.Manager().SetCalibration(r.row.k);

        oipCurrentTool.SetTool(kLabelToolMeasurement);
        // The largest offset, 300 by 400, ends at (320,430), still inside both the image and the
        // window.
        const CPoint start(20, 30);
        qm::test::Click(window, start);
        qm::test::DoubleClick(window, start + CPoint(r.row.dx, r.row.dy));
        ASSERT_EQ(window.Manager().GetCount(), 1) << r.spacing;
        auto* label = dynamic_cast<CLabelMeasurement*>(window.Manager().Labels().front());
        ASSERT_NE(label, nullptr);
        // The double click places the end point once. Its presses must not leave a third point on
        // top of the second, even though that would add no length.
        EXPECT_EQ(label->GetPointCount(), 2);
        const auto totals = TotalsInEveryUnit(*label);
        EXPECT_EQ(totals[0], CString(r.row.in)) << r.spacing << " " << r.row.dx;
        EXPECT_EQ(totals[1], CString(r.row.cm)) << r.spacing << " " << r.row.dx;
        EXPECT_EQ(totals[2], CString(r.row.mm)) << r.spacing << " " << r.row.dx;

        UINT size = 0;
        const auto blob = window.Manager().SaveLabels(size);
        ASSERT_TRUE(blob);
        const std::string blobFile = (folder / "labels.blob").string();
        {
            // The file is closed before the script starts, as buffered bytes might otherwise not
            // have reached the disk when the other process reads it.
            std::FILE* out = std::fopen(blobFile.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(blob.get(), 1, size, out);
            std::fclose(out);
        }
        const auto decoded = qm::test::RunCommand({SystemPython(), annotations_test::BlobPeer(), "read", blobFile});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
        char expected[200];
        std::snprintf(expected, sizeof expected, "\"rx\": %ld, \"ry\": %ld", r.dpi, r.dpi);
        EXPECT_NE(decoded.output.find(expected), std::string::npos) << decoded.output;
        // Points are stored as offsets from the first one, so the list starts with 0,0 and not
        // with the clicked position 20,30.
        std::snprintf(expected, sizeof expected, "\"points\": [[0, 0], [%d, %d]]", r.row.dx, r.row.dy);
        EXPECT_NE(decoded.output.find(expected), std::string::npos) << decoded.output;
        EXPECT_NE(decoded.output.find("\"totalface\": \"MS Shell Dlg\""), std::string::npos) << decoded.output;
    }
}

// Goes the other way from the viewer test: the script writes the record, and the label must read
// it and give back the same bytes.
TEST(MeasurementRecord, PeerRecordLoadsAndWritesBackByteForByte)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    const auto blob = annotations_test::PeerBlob(
        folder.path().string(),
        R"([{"kind":"measurement","x":40,"y":50,"factor":0.5,"rx":254,"ry":127,"unit":2,
             "points":[[0,0],[254,0],[254,127]],"pen":3,"color":255}])");
    ASSERT_GT(blob.size(), 8u);
    uint32_t length = 0;
    // The four bytes at offset 4 hold the record's length, and the record itself starts at offset
    // 8. The size check above keeps both reads inside the buffer.
    std::memcpy(&length, blob.data() + 4, 4);
    // A record is 316 fixed bytes plus 8 for each point, two 32-bit offsets.
    ASSERT_EQ(length, 316u + 8 * 3);
    const BYTE* record = blob.data() + 8;
    CLabelObject* made = CreateLabelFromRecord(record, static_cast<int>(length));
    auto* label = dynamic_cast<CLabelMeasurement*>(made);
    ASSERT_NE(label, nullptr);
    // The anchor 40,50 plus the last offset 254,127.
    EXPECT_EQ(label->GetPoint(2), CPoint(294, 177));
    // 254 px at 254 dpi plus 127 px at 127 dpi: two inches, halved.
    EXPECT_NEAR(label->GetTotalLength(false).inches, 1.0, 1e-12);
    // The unit 2 in the record selects centimetres. Both segments are 2.54 cm, 254 pixels at 100
    // dots per cm and 127 at 50, and the factor 0.5 halves their sum of 5.08.
    EXPECT_EQ(label->FormatTotal(label->GetTotalLength(false)), CString("2.54 cm"));
    int size = 0;
    const auto again = label->GetRecord(size);
    ASSERT_TRUE(again);
    // Comparing the raw bytes also covers fields that no other check here looks at.
    EXPECT_EQ(std::vector<BYTE>(again.get(), again.get() + size), std::vector<BYTE>(record, record + length));
    DeleteLabelObject(made);
}

// SetRecord returns the number of bytes it used, or -1 when it refuses. The count comes from the
// data, so it has to be checked against the given size before a point is read.
TEST(MeasurementRecord, CountsBeyondTheBytesAreRefusedWithoutWrapping)
{
    CLabelMeasurement source;
    source.SetPoints(CPoint(1, 2), {0, 10, 20}, {0, 5, 9});
    int size = 0;
    auto record = source.GetRecord(size);
    ASSERT_EQ(size, 316 + 24);
    std::vector<BYTE> bytes(record.get(), record.get() + size);
    // The count written into the record, the size passed to SetRecord and the result expected from
    // it. Three points need 316 + 24 = 340 bytes, so one byte less or one point more is refused,
    // while no points fit exactly into 316 but not into 315.
    struct Case {
        uint32_t count;
        int size;
        int expected;
    };
    // 0x20000000 * 8 wraps to 0 in 32 bits: it must still be refused.
    const Case cases[] = {{3, size, 340}, {3, size - 1, -1}, {4, size, -1}, {0x20000000u, size, -1},
                          {0xFFFFFFFFu, size, -1}, {0, 316, 316}, {0, 315, -1}};
    for (const Case& c : cases) {
        std::vector<BYTE> changed = bytes;
        // The point count lies 260 bytes into the measurement's own part, which follows the 44
        // bytes common to labels.
        std::memcpy(changed.data() + 44 + 260, &c.count, 4);
        CLabelMeasurement label;
        EXPECT_EQ(label.SetRecord(changed.data(), c.size), c.expected) << c.count << " " << c.size;
    }
    // A wrong signature or version is refused.
    for (int offset : {44, 48}) {
        std::vector<BYTE> changed = bytes;
        // Flipping one bit is enough: the values at these two offsets must match exactly.
        changed[offset] ^= 1;
        CLabelMeasurement label;
        EXPECT_EQ(label.SetRecord(changed.data(), size), -1) << offset;
    }
}

// The face name is a fixed array that a record can fill to its last byte. The load must put a zero
// into the last place, which costs one letter; otherwise strlen and the font code would read on
// into the next field.
TEST(MeasurementRecord, FaceNamesWithoutTerminatorAreClosed)
{
    CLabelMeasurement source;
    source.SetPoints(CPoint(10, 10), {0, 40}, {0, 0});
    std::memset(source.Type().totalFont.lfFaceName, 'A', LF_FACESIZE);
    std::memset(source.Type().segmentFont.lfFaceName, 'B', LF_FACESIZE);
    int size = 0;
    auto record = source.GetRecord(size);
    CLabelMeasurement label;
    // The record is accepted at its full size, so an overlong name is cut and does not make the
    // load fail.
    ASSERT_EQ(label.SetRecord(record.get(), size), size);
    EXPECT_EQ(std::strlen(label.Type().totalFont.lfFaceName), size_t(LF_FACESIZE - 1));
    EXPECT_EQ(std::strlen(label.Type().segmentFont.lfFaceName), size_t(LF_FACESIZE - 1));
}

TEST(MeasurementDefaults, BlockKeepsOnlyTheStyleAndTheFileStartsWithDotsOfTwo)
{
    const LabelCommonRecord savedCommon = CLabelMeasurement::DefaultCommon();
    const LabelMeasurementRecord savedType = CLabelMeasurement::DefaultType();
    // These are the built-in values, and they hold here because other tests in this program put
    // the defaults back when they finish.
    EXPECT_EQ(CLabelMeasurement::DefaultType().totalPosition, kMeasurePositionCenterLine);
    EXPECT_EQ(CLabelMeasurement::DefaultType().segmentFont.lfHeight, 14);
    CLabelMeasurement::PrepareClassDefaults();
    // The starting pen size is set by PrepareClassDefaults, so the call has to come before this
    // check.
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 2u);
    qm::test::TempFolder folder;
    const std::string path = (folder / "block").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // These values differ from the saved ones, so the load below shows which fields it takes.
    // Unit, reserved2 and pen size should come back from the block; the calibration and the
    // resolution should not, as they belong to an image and not to a style.
    CLabelMeasurement::DefaultType().calibration = 3.0;
    CLabelMeasurement::DefaultType().xResolution = 77;
    CLabelMeasurement::DefaultType().unit = kMeasureInches;
    CLabelMeasurement::DefaultType().reserved2 = 0x1234;
    CLabelMeasurement::DefaultCommon().penSize = 6;
    ASSERT_TRUE(CLabelMeasurement::SaveClassDefaults(fd));
    // Saving must advance the file by exactly the size listed for this block, as anything read or
    // written after it depends on that position.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), kLabelDefaultsBlockBytes[kDefaultsMeasurement]);
    // Memory goes back to the old values first, so that what is found after the load can only have
    // come from the file.
    CLabelMeasurement::DefaultCommon() = savedCommon;
    CLabelMeasurement::DefaultType() = savedType;
    ::lseek(fd, 0, SEEK_SET);
    ASSERT_TRUE(CLabelMeasurement::LoadClassDefaults(fd));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 6u);
    EXPECT_EQ(CLabelMeasurement::DefaultType().unit, kMeasureInches);
    EXPECT_EQ(CLabelMeasurement::DefaultType().reserved2, 0x1234u);
    // The factor and resolutions of the block are not taken.
    EXPECT_EQ(CLabelMeasurement::DefaultType().calibration, savedType.calibration);
    EXPECT_EQ(CLabelMeasurement::DefaultType().xResolution, savedType.xResolution);
    CLabelMeasurement fresh;
    EXPECT_EQ(fresh.Type().unit, kMeasureInches);
    // A new label takes the style from the defaults but starts with no calibration.
    EXPECT_EQ(fresh.Type().calibration, 0.0);
    EXPECT_EQ(fresh.Common().penSize, 6u);
    ::ftruncate(fd, 200);
    ::lseek(fd, 0, SEEK_SET);
    // The file was cut to 200 bytes, less than a block, and the load must report this instead of
    // accepting half a style.
    EXPECT_FALSE(CLabelMeasurement::LoadClassDefaults(fd));
    ::close(fd);
    CLabelMeasurement::DefaultCommon() = savedCommon;
    CLabelMeasurement::DefaultType() = savedType;
}

TEST(MeasurementEditing, SegmentClickInsertsAPointAndScalingKeepsTheLength)
{
    CLabelMeasurement label;
    label.SetResolution(100, 100);
    label.SetCalibration(1.0);
    // The points are (100,100), (300,100) and (300,200): a level segment of 200 pixels, then an
    // upright one of 100.
    label.SetPoints(CPoint(100, 100), {0, 200, 200}, {0, 0, 100});
    label.SetSelected(TRUE);
    uint32_t handle = 0;
    // Within 6 pixels of a point picks the point.
    EXPECT_TRUE(label.HitTest(CPoint(303, 197), &handle));
    // The handle is a marker bit combined with the point's index. (303,197) is three pixels off
    // point 2 on each axis, so that point is picked and none is added.
    EXPECT_EQ(handle, kMeasurePointHandle | 2u);
    EXPECT_EQ(label.GetPointCount(), 3);
    // On a segment: a new point there, between points 0 and 1.
    EXPECT_TRUE(label.HitTest(CPoint(150, 102), &handle));
    // (150,102) lies two pixels below the first segment. HitTest itself inserts the point there,
    // so it changes the label, and the indexes of the later points move up by one.
    EXPECT_EQ(handle, kMeasurePointHandle | 1u);
    ASSERT_EQ(label.GetPointCount(), 4);
    EXPECT_EQ(label.GetPoint(1), CPoint(150, 102));
    // Moves the new point back onto the level line, which makes the total 200 + 100 pixels again.
    label.ResizeByHandle(handle, 150, 102, 150, 100);
    EXPECT_EQ(label.GetPoint(1), CPoint(150, 100));
    // Far from every segment but in the bounds: no handle.
    EXPECT_TRUE(label.HitTest(CPoint(200, 150), &handle));
    // The call still reports a hit, as the place is inside the label's rectangle. Callers tell a
    // point from the body by the handle, which is 0 here.
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(label.GetBounds(), CRect(100, 100, 300, 200));

    const double before = label.GetTotalLength(false).inches;
    // Scaling halves the resolution together with the points: 300 pixels at 100 dpi and 150 at 50
    // dpi are both three inches. Scaling just the points would silently change the measurement.
    label.Scale(0.5, 0.5);
    EXPECT_EQ(label.Type().xResolution, 50u);
    EXPECT_EQ(label.GetPoint(3), CPoint(150, 100));
    EXPECT_NEAR(label.GetTotalLength(false).inches, before, 1e-9);
    CLabelMeasurement empty;
    // Without points the rectangle is inside out, with left and top at the largest int and right
    // and bottom at 0. Code that uses the bounds has to expect this.
    EXPECT_EQ(empty.GetBounds(), CRect(0x7FFFFFFF, 0x7FFFFFFF, 0, 0));
}

// Plays the main window and keeps the status texts sent to it. The message carries a char pointer,
// which is copied into a string at once because it need not stay valid after the call. All
// messages still go on to CWnd.
class StatusLog : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kLabelStatusTextMessage && lParam != 0)
            texts.emplace_back(reinterpret_cast<const char*>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

TEST_F(MeasurementInViewer, DoubleClickAfterTheFirstClickEndsTheLineAndDraggingSendsTheTotal)
{
    StatusLog main;
    ASSERT_TRUE(main.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The status texts are sent to the main window, so one has to be registered before a label is
    // dragged.
    AfxSetMainWnd(&main);
    LabelWindow window;
    ASSERT_TRUE(window.Make(400, 400));
    auto* image = new COIPImage;
    ASSERT_TRUE(image->Create(400, 400, 24));
    image->SetResolution(254, 254);
    window.SetImage(image);
    oipCurrentTool.SetTool(kLabelToolMeasurement);
    // Click, move, click, move, double click: three points.
    qm::test::Click(window, CPoint(10, 10));
    // The moves carry no button, as the line is drawn by separate clicks and not by holding the
    // button down.
    qm::test::SendMouse(window, QEvent::MouseMove, CPoint(100, 10), Qt::NoButton);
    qm::test::Click(window, CPoint(100, 10));
    qm::test::SendMouse(window, QEvent::MouseMove, CPoint(100, 60), Qt::NoButton);
    qm::test::DoubleClick(window, CPoint(100, 60));
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelMeasurement*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetPointCount(), 3);
    EXPECT_FALSE(label->IsCreating());
    // This removes the label that "label" points to, so the pointer must not be used again until
    // it is set anew below.
    window.Manager().DeleteAllLabels(FALSE);

    // A 254-pixel line at 254 dpi, then dragged by its line with the select tool.
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolSelect);
    // Finishing a line puts the tool back to select, so the measurement tool has to be chosen
    // again for a second line.
    oipCurrentTool.SetTool(kLabelToolMeasurement);
    qm::test::Click(window, CPoint(20, 100));
    qm::test::DoubleClick(window, CPoint(274, 100));
    ASSERT_EQ(window.Manager().GetCount(), 1);
    label = dynamic_cast<CLabelMeasurement*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetPointCount(), 2);
    EXPECT_TRUE(label->IsSelected());
    oipCurrentTool.SetTool(kLabelToolSelect);
    // Drawing may have sent texts of its own; after this the log holds what the drag sends.
    main.texts.clear();
    // The end point swung down to straight below the start: 254 pixels again.
    qm::test::Drag(window, CPoint(274, 100), CPoint(20, 354));
    // Unregistered as soon as the drag is over, since "main" is a local and must not remain the
    // main window after the test. It also runs before the ASSERTs, which could leave the test
    // early.
    AfxSetMainWnd(nullptr);
    ASSERT_GE(main.texts.size(), 2u);
    // On the straight way between the two ends the point comes nearer to the start: half way it is
    // about 180 pixels off, some 18 mm. The first text should therefore differ, and the last is
    // 354 - 100 = 254 pixels, 25.40 mm again.
    EXPECT_NE(main.texts.front(), "Total distance 25.40 mm");
    EXPECT_EQ(main.texts.back(), "Total distance 25.40 mm");
    EXPECT_EQ(label->GetPoint(1), CPoint(20, 354));
}

}  // namespace

namespace {

// Draws the label at zoom 1 onto a white canvas, so that two states of it can be compared as
// pictures. The canvas is detached before the return because the device context merely borrows it.
// EXPECT is used as ASSERT needs a function without a result.
QImage DrawnMeasurement(CLabelMeasurement& label)
{
    QImage canvas(220, 160, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.AttachImage(&canvas);
    label.Draw(&dc, 0, 0, 1.0);
    dc.DetachImage();
    return canvas;
}

TEST(MeasurementDrawing, SegmentTextsOnlyFromThreePointsAndNothingInAnUnknownScheme)
{
    qm::platform::ui::EnsureApplication();
    struct Case {
        std::vector<int32_t> dx, dy;
        bool segmentsShown;
    };
    // With two points the single segment equals the total, so its text is left out even when
    // segments are switched on. The third point brings the segment texts in.
    const Case cases[] = {{{0, 150}, {0, 0}, false}, {{0, 150, 150}, {0, 0, 100}, true}};
    for (const Case& c : cases) {
        CLabelMeasurement label;
        label.SetResolution(96, 96);
        label.SetCalibration(1.0);
        label.SetPoints(CPoint(30, 30), c.dx, c.dy);
        label.Type().showSegments = 1;
        // Each of the three pictures has one thing switched off more than the one before: segment
        // texts, then the total. A difference between neighbours therefore belongs to that one
        // thing.
        const QImage with = DrawnMeasurement(label);
        label.Type().showSegments = 0;
        const QImage without = DrawnMeasurement(label);
        EXPECT_EQ(with != without, c.segmentsShown) << c.dx.size();
        label.Type().showTotal = 0;
        const QImage bare = DrawnMeasurement(label);
        EXPECT_NE(without, bare) << "the total is drawn";
        label.Common().colorScheme = 2;
        QImage blank(220, 160, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // An unknown scheme must leave the canvas untouched, lines included.
        EXPECT_EQ(DrawnMeasurement(label), blank);
    }
    // A stored single point draws its dot and no text.
    CLabelMeasurement single;
    single.SetPoints(CPoint(50, 50), {0}, {0});
    single.Common().penSize = 4;
    // Red lies in the lowest byte of a stored colour, so 0x0000FF is the red that qRgb(255, 0, 0)
    // gives below.
    single.Common().color = 0x0000FF;
    const QImage dot = DrawnMeasurement(single);
    EXPECT_EQ(dot.pixel(50, 50), qRgb(255, 0, 0));
    single.Type().showTotal = 0;
    // Switching the total off changes nothing, which shows that the single point had no text to
    // begin with.
    EXPECT_EQ(DrawnMeasurement(single), dot);
}

// A damaged record's total font: 19 pixels high, an average character
// 131074 pixels wide, the lightest weight. Zoomed it once took the glyph
// rasteriser past its limits and the drawing crashed; the label now draws
// its text in the widest face the window layer makes.
TEST(MeasurementDrawing, AbsurdlyWideThinFontFromTheRecordStillDrawsTheTotal)
{
    qm::platform::ui::EnsureApplication();
    CLabelMeasurement source;
    source.SetResolution(96, 96);
    source.SetCalibration(1.0);
    source.SetPoints(CPoint(30, 30), {0, 150}, {0, 0});
    int size = 0;
    auto record = source.GetRecord(size);
    std::vector<BYTE> bytes(record.get(), record.get() + size);
    const int32_t height = -19, width = 131074, weight = -419364864;
    // The measurement's part starts after the 44 common bytes. The values are patched into the
    // bytes, not set on a label, so that they take the path of a stored record through SetRecord.
    const size_t font = 44 + offsetof(LabelMeasurementRecord, totalFont);
    std::memcpy(bytes.data() + font + offsetof(LOGFONTA, lfHeight), &height, 4);
    std::memcpy(bytes.data() + font + offsetof(LOGFONTA, lfWidth), &width, 4);
    std::memcpy(bytes.data() + font + offsetof(LOGFONTA, lfWeight), &weight, 4);
    CLabelMeasurement label;
    ASSERT_EQ(label.SetRecord(bytes.data(), size), size);
    for (double zoom : {1.0, 2.5}) {
        QImage drawn(220, 160, QImage::Format_RGB32), bare(220, 160, QImage::Format_RGB32);
        for (QImage* canvas : {&drawn, &bare}) {
            // The same label is drawn on both canvases, with the total just on the first. The
            // pictures can differ only if the text left pixels behind, so a font that draws
            // nothing fails as well.
            label.Type().showTotal = canvas == &drawn;
            canvas->fill(Qt::white);
            CDC dc;
            ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
            dc.AttachImage(canvas);
            label.Draw(&dc, 0, 0, zoom);
            dc.DetachImage();
        }
        EXPECT_NE(drawn, bare) << "the total is drawn at zoom " << zoom;
    }
}

// The total is off and the pen size is 0, so the thin line is all that can change pixels.
TEST(MeasurementDrawing, XorBurnInvertsThePixelsUnderTheLine)
{
    qm::platform::ui::EnsureApplication();
    COIPImage* slot = new COIPImage;
    ASSERT_TRUE(slot->Create(100, 60, 24));
    for (DWORD y = 0; y < 60; ++y)
        for (DWORD x = 0; x < 100; ++x)
            slot->SetPixelRGB(x, y, 40, 90, 200);
    CLabelMeasurement label;
    label.SetPoints(CPoint(10, 30), {0, 80}, {0, 0});
    label.Common().colorScheme = kLabelSchemeXor;
    label.Common().penSize = 0;
    label.Type().showTotal = 0;
    // The image is passed as the address of its pointer, so the call may put another image in its
    // place. That is why the unique_ptr takes it over afterwards and not before.
    label.RenderIntoImage(&slot, nullptr, nullptr);
    std::unique_ptr<COIPImage> result(slot);
    int inverted = 0;
    for (DWORD x = 10; x <= 90; ++x) {
        RGBQUAD p{};
        ASSERT_TRUE(result->GetPixelColor(x, 30, &p));
        // Inverting 40, 90, 200 gives 255 - 40 = 215, 255 - 90 = 165 and 255 - 200 = 55. Any other
        // pixel on the row must still have its old colour.
        if (p.rgbRed == 215 && p.rgbGreen == 165 && p.rgbBlue == 55)
            ++inverted;
        else
            EXPECT_EQ(std::make_tuple(p.rgbRed, p.rgbGreen, p.rgbBlue), std::make_tuple(40, 90, 200)) << x;
    }
    // A dotted line inverts about every other pixel.
    EXPECT_GT(inverted, 20);
    RGBQUAD away{};
    // Twenty rows above the line, where nothing may have been touched.
    ASSERT_TRUE(result->GetPixelColor(50, 10, &away));
    EXPECT_EQ(away.rgbRed, 40);
}

}  // namespace

namespace {

// The images are there for their sizes, which the label needs to mirror and turn its points. The
// resolution is the same on both axes, so the length must survive all three steps.
TEST(MeasurementEditing, FlipAndQuarterTurnMoveThePointsWithTheImage)
{
    COIPImage image, turned;
    ASSERT_TRUE(image.Create(400, 300, 24));
    ASSERT_TRUE(turned.Create(300, 400, 24));
    CLabelMeasurement label;
    label.SetResolution(100, 100);
    label.SetCalibration(1.0);
    label.SetPoints(CPoint(10, 10), {0, 100, 100}, {0, 20, 120});
    const double length = label.GetTotalLength(false).inches;
    label.Flip(&image, TRUE);
    // Mirrored across the width of 400: x = 10 becomes 390 and x = 110 becomes 290, while y stays
    // as it is.
    EXPECT_EQ(label.GetPoint(0), CPoint(390, 10));
    EXPECT_EQ(label.GetPoint(2), CPoint(290, 130));
    label.Flip(&image, FALSE);
    // Mirrored across the height of 300: point 1 was at y = 30 and comes to 270, with x unchanged
    // from the first flip.
    EXPECT_EQ(label.GetPoint(1), CPoint(290, 270));
    EXPECT_NEAR(label.GetTotalLength(false).inches, length, 1e-9);
    label.Rotate(&image, &turned, 90);
    EXPECT_NEAR(label.GetTotalLength(false).inches, length, 1e-9);
    for (int i = 0; i < 3; ++i) {
        const CPoint p = label.GetPoint(i);
        // The turned image is 300 wide and 400 high, so the limits are swapped against the
        // original.
        EXPECT_TRUE(p.x >= 0 && p.x <= 300 && p.y >= 0 && p.y <= 400) << i;
    }
    // Nothing without the images.
    const CPoint before = label.GetPoint(1);
    label.Flip(nullptr, TRUE);
    label.Rotate(&image, nullptr, 90);
    EXPECT_EQ(label.GetPoint(1), before);
}

}  // namespace

namespace {

// The rows of a canvas region holding pixels of a colour, top and bottom.
struct RowSpan {
    int top = -1, bottom = -1;
};
// Finds the first and last row of the region with at least one matching pixel, leaving a row at
// its first match. Both stay -1 if there is none. QRect's right and bottom are still inside the
// rectangle, hence the <= in both loops.
RowSpan RowsOf(const QImage& image, const QRect& region, const std::function<bool(QRgb)>& is)
{
    RowSpan span;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (is(image.pixel(x, y))) {
                if (span.top < 0)
                    span.top = y;
                span.bottom = y;
                break;
            }
    return span;
}

// The grey background of 128 lies between the limits of the two tests, so it counts neither as
// text nor as box.
bool IsDark(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }
bool IsWhite(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }

// Burnt into an image, as printing and export do, a measurement keeps its
// whole length text and box, pixel for pixel as the screen draws them at
// zoom 1, whatever the image's resolution: the burn reaches beyond the
// line to the text.
TEST(MeasurementDrawing, TheBurntTotalIsTheScreensWholeTextAndBox)
{
    qm::platform::ui::EnsureApplication();
    for (int dpi : {96, 300, 600}) {
        SCOPED_TRACE(dpi);
        COIPImage* slot = new COIPImage;
        // Only the resolution changes from round to round; the size in pixels stays, so a text
        // scaled by resolution would differ from the screen.
        ASSERT_TRUE(slot->Create(400, 200, dpi, dpi, 24));
        for (DWORD y = 0; y < 200; ++y)
            for (DWORD x = 0; x < 400; ++x)
                slot->SetPixelRGB(x, y, 128, 128, 128);
        CLabelMeasurement label;
        label.SetResolution(dpi, dpi);
        label.SetCalibration(1.0);
        label.SetPoints(CPoint(50, 100), {0, 300}, {0, 0});
        label.Type().showTotal = 1;
        label.RenderIntoImage(&slot, nullptr, nullptr);
        std::unique_ptr<COIPImage> result(slot);
        // The result is copied into the same format as the screen picture, so that the two can be
        // compared directly.
        QImage burnt(400, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                RGBQUAD p{};
                ASSERT_TRUE(result->GetPixelColor(static_cast<DWORD>(x), static_cast<DWORD>(y), &p));
                burnt.setPixel(x, y, qRgb(p.rgbRed, p.rgbGreen, p.rgbBlue));
            }
        QImage screen(400, 200, QImage::Format_RGB32);
        screen.fill(QColor(128, 128, 128));
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.AttachImage(&screen);
        label.Draw(&dc, 0, 0, 1.0);
        dc.DetachImage();
        // The line runs from x = 50 to 350 at y = 100, and the region surrounds its middle at
        // 200,100, where the total is drawn.
        const QRect region(120, 60, 160, 80);
        const RowSpan screenBox = RowsOf(screen, region, IsWhite), screenText = RowsOf(screen, region, IsDark);
        ASSERT_GE(screenText.top, 0);
        // Makes sure that there is dark text and a white box starting above it, as two empty spans
        // would otherwise agree and prove nothing.
        ASSERT_LT(screenBox.top, screenText.top);
        EXPECT_EQ(RowsOf(burnt, region, IsWhite).top, screenBox.top);
        EXPECT_EQ(RowsOf(burnt, region, IsWhite).bottom, screenBox.bottom);
        EXPECT_EQ(RowsOf(burnt, region, IsDark).top, screenText.top);
        EXPECT_EQ(RowsOf(burnt, region, IsDark).bottom, screenText.bottom);
        // The row checks above tell which edge was cut off; this one compares the whole region
        // pixel by pixel.
        EXPECT_EQ(burnt.copy(region), screen.copy(region));
    }
}

}  // namespace
