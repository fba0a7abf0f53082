// The implant label: its size in pixels from the millimetres, the image's
// resolution, calibration and magnification (the fallback for a view
// without an image or a calibration of 0), bounds, turning by a handle,
// flipping and rotating, drawing, records (the block parsed by the Python
// peer), the defaults block, and placing one through "Select Implant" and
// editing it in "Implant Properties", both driven by real clicks.
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "annotations/implant_dialogs.h"
#include "annotations/implant_library.h"
#include "annotations/label_implant.h"
#include "annotations/label_manager.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "implant_support.h"
#include "label_window.h"
#include "platform/known_folders.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

// Joins the four edges as left,top,right,bottom, so a failed comparison prints numbers a reader
// can check.
std::string Text(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

using annotations_test::Definition;
using annotations_test::LabelWindow;
using annotations_test::MessageBoxes;
using annotations_test::WriteText;
using namespace annotations_test::driving;

// Copies the class-wide defaults when made and writes them back when destroyed. DefaultCommon()
// and DefaultType() hand out references to shared state, so a test that loads defaults or presses
// OK in the properties dialog would otherwise change the labels made by later tests.
struct ImplantDefaultsGuard {
    LabelCommonRecord common = CLabelImplant::DefaultCommon();
    LabelImplantRecord type = CLabelImplant::DefaultType();
    ~ImplantDefaultsGuard()
    {
        CLabelImplant::DefaultCommon() = common;
        CLabelImplant::DefaultType() = type;
    }
};

// A 10 mm long, 4 mm wide implant whose outline is a plain rectangle.
CImplantObject* MakeImplant(double length = 10, double diameter = 4)
{
    // A raw pointer, because SetImplant takes one. The label then holds this very object:
    // GetImplant() returns the same pointer, and later changes to the outline show in the label.
    auto* implant = new CImplantObject;
    implant->manufacturer = "Acme";
    implant->name = "Rect";
    implant->productFamily = "Test";
    implant->length = length;
    implant->diameter = diameter;
    implant->complete = TRUE;
    implant->outline = std::make_unique<COSPVectorObjectList>();
    COSPVectorObjectEntry* shape = implant->outline->AddEntry();
    // The outline is drawn in units of its own, 2 by 5, which is the same proportion as the
    // default 4 mm by 10 mm.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 5.0}, {0.0, 5.0}})
        shape->AddPoint(x, y);
    NormalizeImplantOutline(*implant->outline);
    return implant;
}

// A window showing a blank 24-bit image of the window's own size. The resolution is the one input
// that varies between tests; 254 dpi is the handy value, since it makes exactly 10 pixels a
// millimetre.
struct ImageView {
    explicit ImageView(LONG dpi, int width = 200, int height = 200)
    {
        // EXPECT and not ASSERT: a fatal gtest check returns from the function with a value, which
        // a constructor cannot do.
        EXPECT_TRUE(window.Make(width, height));
        auto image = std::make_unique<COIPImage>();
        EXPECT_TRUE(image->Create(width, height, 24));
        image->SetResolution(dpi, dpi);
        // release() gives up the unique_ptr's hold, so the image is not deleted at the end of this
        // constructor while the window still shows it.
        window.SetImage(image.release());
    }
    LabelWindow window;
};

TEST(ImplantLabel, PixelSizeFromResolutionCalibrationAndFactor)
{
    // Qt needs its application object before the first widget is made, so this comes ahead of
    // every window.
    qm::platform::ui::EnsureApplication();
    // The expected width is length * factor * dpi / 25.4 / calibration, rounded to the nearest
    // pixel. For example 10 mm at 300 dpi is 118.11, so 118; with factor 1.2 it is 141.73, so 142;
    // with calibration 2 it is 59.06, so 59.
    struct Case {
        LONG dpi;
        double calibration, factor, length;
        int width;
    } cases[] = {
        {300, 1.0, 1.0, 10, 118}, {300, 1.0, 1.2, 10, 142}, {300, 2.0, 1.0, 10, 59},
        {254, 1.0, 1.0, 10, 100}, {254, 0.5, 1.0, 10, 200}, {254, 1.0, 1.5, 20, 300},
    };
    for (const Case& c : cases) {
        // A new view and label for each case, so no calibration or factor is carried over from the
        // case before.
        ImageView view(c.dpi);
        CLabelImplant label;
        label.SetView(&view.window);
        ASSERT_TRUE(label.SetImplant(MakeImplant(c.length, 4), c.factor));
        label.SetCalibration(c.calibration);
        EXPECT_EQ(label.GetPixelSize().cx, c.width) << c.dpi << " " << c.calibration << " " << c.factor;
    }
    // The fallback: no view, a view without an image, a calibration of 0 or
    // NaN from a record, an implant without outline or without dimensions.
    ImageView view(254);
    CLabelImplant label;
    ASSERT_TRUE(label.SetImplant(MakeImplant(), 1.0));
    EXPECT_EQ(label.GetPixelSize(), CSize(50, 50));
    LabelWindow empty;
    ASSERT_TRUE(empty.Make());
    label.SetView(&empty);
    EXPECT_EQ(label.GetPixelSize(), CSize(50, 50));
    // Back to the view with an image before the scope ends: the empty window is declared after the
    // label and so is destroyed before it.
    label.SetView(&view.window);
    // The length lies along x and the diameter along y: 10 mm gives 100 and 4 mm gives 40.
    EXPECT_EQ(label.GetPixelSize(), CSize(100, 40));
    // Each value fails in its own way: 0 and -0.0 would divide by zero, NaN compares false with
    // everything, and 1e-300 is above 0 but makes a size of about 1e302, far outside an int.
    for (double calibration : {0.0, std::nan(""), -0.0, 1e-300}) {
        label.SetCalibration(calibration);
        EXPECT_EQ(label.GetPixelSize(), CSize(50, 50)) << calibration;
    }
    // A good calibration again, so that the infinite factor alone causes the next fallback.
    label.SetCalibration(1.0);
    // Written straight into the record, past the check that SetImplant makes on its factor
    // argument.
    label.Type().factor = HUGE_VAL;
    EXPECT_EQ(label.GetPixelSize(), CSize(50, 50));
    label.Type().factor = 1.0;
    // This one does have an outline; only its length and diameter are 0, and that is enough for
    // the fallback.
    CImplantObject* bare = MakeImplant(0, 0);
    ASSERT_TRUE(label.SetImplant(bare, 1.0));
    EXPECT_EQ(label.GetPixelSize(), CSize(50, 50));
    // SetImplant refuses null and a factor not above 0, keeping the old implant.
    EXPECT_FALSE(label.SetImplant(nullptr, 1.0));
    // A refused implant is not taken over by the label, so the test keeps it in a unique_ptr,
    // which frees it.
    std::unique_ptr<CImplantObject> refused(MakeImplant());
    EXPECT_FALSE(label.SetImplant(refused.get(), 0));
    EXPECT_FALSE(label.SetImplant(refused.get(), -1));
    EXPECT_EQ(label.GetImplant(), bare);

    // The result is empty when no pixel count can be given. In the third call 1e9 mm at 10 pixels
    // a millimetre over 1e-12 is 1e22, which no int can hold.
    EXPECT_EQ(*MillimetresToPixels(view.window.GetLabelViewImage(), 1.0, 10), 100);
    EXPECT_FALSE(MillimetresToPixels(view.window.GetLabelViewImage(), 0.0, 10));
    EXPECT_FALSE(MillimetresToPixels(view.window.GetLabelViewImage(), 1e-12, 1e9));
    EXPECT_FALSE(MillimetresToPixels(nullptr, 1.0, 10));
}

TEST(ImplantLabel, BoundsDrawingAndTurning)
{
    qm::platform::ui::EnsureApplication();
    ImageView view(254);
    CLabelImplant label;
    label.SetView(&view.window);
    // The position is the label's centre, not its corner; the bounds below spread evenly around
    // (100, 100).
    label.Common().x = 100;
    label.Common().y = 100;
    label.Common().color = RGB(0, 0, 255);
    label.Common().penSize = 1;
    label.Type().noFill = 0;
    label.Type().fillColor = RGB(255, 0, 0);
    ASSERT_TRUE(label.SetImplant(MakeImplant(), 1.0));
    // 10 mm by 4 mm at 10 pixels a millimetre, centred on the position
    // (the width truncated: 99.999... of the fitted outline may give 99).
    const auto near = [](const CRect& r, int left, int top, int right, int bottom) {
        // Only the left edge gets a tolerance. If the width comes out as 99, half of it in whole
        // numbers is 49, so the left edge is 100 - 49 = 51 and the right one is still 51 + 99 =
        // 150.
        return std::abs(r.left - left) <= 1 && r.top == top && r.right == right && r.bottom == bottom;
    };
    EXPECT_TRUE(near(label.GetBounds(), 50, 80, 150, 120)) << Text(label.GetBounds());

    QImage canvas(200, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.AttachImage(&canvas);
    label.Draw(&dc, 0, 0, 1.0);
    // Detached before the pixels are read, so the DC no longer refers to the canvas.
    dc.DetachImage();
    // The mask drops the alpha byte that QImage keeps on top. QImage packs red in the high byte,
    // while RGB() packs it in the low one, so RGB(255, 0, 0) is read back as 0xFF0000.
    EXPECT_EQ(canvas.pixel(100, 100) & 0xFFFFFF, 0xFF0000u);  // filled
    EXPECT_EQ(canvas.pixel(55, 100) & 0xFFFFFF, 0xFF0000u);
    // Five pixels left of the left edge at 50, and in the next check five above the top edge at
    // 80: the fill must not spill out of the bounds.
    EXPECT_EQ(canvas.pixel(45, 100) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(100, 75) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(50, 100) & 0xFFFFFF, 0x0000FFu);  // the outline's pen

    // A quarter turn of a handle about the centre: the angle changes by
    // pi/2, against the screen's turning; the position stays.
    label.SetSelected(TRUE);
    uint32_t code = 0;
    ASSERT_TRUE(label.HitTest(CPoint(150, 120), &code));
    EXPECT_EQ(code, kLabelHandleBottomRight);
    // The drag goes from right of the centre to below it. That is clockwise on a screen whose y
    // grows downwards, and it makes the angle negative.
    label.ResizeByHandle(code, 150, 100, 100, 150);
    EXPECT_NEAR(label.Type().angle, -M_PI / 2, 1e-6);
    EXPECT_EQ(label.Common().x, 100);
    // The sides have changed places: 40 wide from 80, and 100 high from 50 to 150.
    EXPECT_TRUE(std::abs(label.GetBounds().left - 80) <= 1 && label.GetBounds().top == 50 &&
                std::abs(label.GetBounds().bottom - 150) <= 1)
        << Text(label.GetBounds());
    // A fresh hit test stands for a new press between the two drags. The second drag then adds to
    // the angle the first one left: -pi/2 - 3pi/2 = -2pi. Had it started from 0 again, the result
    // would be -3pi/2.
    label.HitTest(CPoint(0, 0), &code);
    label.ResizeByHandle(code, 100, 150, 150, 100);  // and back
    // From the angle at the press the other way round: three quarters by the rule, a whole turn in all.
    EXPECT_NEAR(label.Type().angle, -2 * M_PI, 1e-6);

    // Scale does nothing; Rotate by 90 takes 90 degrees off (mod 360).
    label.Type().angle = 0;
    // Taken after the angle is set back to 0, so it must match the bounds from before the turning.
    const CRect unscaled = label.GetBounds();
    label.Scale(3, 3);
    EXPECT_EQ(Text(label.GetBounds()), Text(unscaled));
    EXPECT_TRUE(near(unscaled, 50, 80, 150, 120)) << Text(unscaled);
    COIPImage turned;
    ASSERT_TRUE(turned.Create(200, 200, 24));
    // 0 - 90 wraps to 270, and the next call takes 270 off again and lands on 0. Rotate, unlike
    // turning by a handle, keeps the angle within one turn.
    label.Rotate(view.window.GetLabelViewImage(), &turned, 90);
    EXPECT_NEAR(label.Type().angle, 270 * M_PI / 180, 1e-12);
    label.Rotate(view.window.GetLabelViewImage(), &turned, 270);
    EXPECT_NEAR(label.Type().angle, 0, 1e-12);
    // Without the image from before the turn nothing changes; had the call worked, the angle would
    // be 270 degrees again.
    label.Rotate(nullptr, &turned, 90);
    EXPECT_NEAR(label.Type().angle, 0, 1e-12);

    // Flipping mirrors the outline and the position, the angle stays.
    const COSPRealPoint before = label.GetImplant()->outline->GetAt(0)->GetPoints()[0];
    // The point to compare with was copied by value above, because Flip rewrites the points of the
    // outline itself.
    label.Flip(view.window.GetLabelViewImage(), TRUE);
    // The expected x comes from FlipPoint, so this checks that the label follows the shared
    // mirroring rule, not what that rule is.
    EXPECT_EQ(label.Common().x, CLabelObject::FlipPoint(view.window.GetLabelViewImage(), TRUE, CPoint(100, 100)).x);
    EXPECT_EQ(label.GetImplant()->outline->GetAt(0)->GetPoints()[0].x, -before.x);
    EXPECT_EQ(label.GetImplant()->outline->GetAt(0)->GetPoints()[0].y, before.y);
    label.Flip(view.window.GetLabelViewImage(), FALSE);
    // A vertical flip negates y as the horizontal one negated x. Negating mirrors about the
    // origin, so the outline turns over in place around the label's position.
    EXPECT_EQ(label.GetImplant()->outline->GetAt(0)->GetPoints()[0].y, -before.y);
}

TEST(ImplantLabel, BoundsTruncateTheWidthAndRoundTheHeight)
{
    // Without a view image the outline keeps the block's own units.
    CLabelImplant label;
    label.Common().x = 100;
    label.Common().y = 100;
    auto* implant = new CImplantObject;
    implant->outline = std::make_unique<COSPVectorObjectList>();
    COSPVectorObjectEntry* shape = implant->outline->AddEntry();
    // A square of 10.5 on both sides, so that any difference between width and height in the
    // bounds comes from the rounding alone.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.5, 0.0}, {10.5, 10.5}, {0.0, 10.5}})
        shape->AddPoint(x, y);
    ASSERT_TRUE(label.SetImplant(implant, 1.0));
    // The width 10.5 is cut to 10, giving 95 to 105; the height 10.5 is rounded to 11, giving 95
    // to 106.
    EXPECT_EQ(Text(label.GetBounds()), "95,95,105,106");
    // An empty outline collapses to the point.
    implant->outline->RemoveAll();
    EXPECT_EQ(Text(label.GetBounds()), "100,100,100,100");
    // Handles of a point at the ends of the range stay inside it.
    CLabelImplant edge;
    // A handle's box reaches 4 pixels from its point. At these coordinates INT32_MIN - 4 and
    // INT32_MAX + 4 would overflow, so the box is cut off at the limits.
    edge.Common().x = INT32_MIN;
    edge.Common().y = INT32_MAX;
    edge.SetSelected(TRUE);
    EXPECT_EQ(Text(CRect(edge.GetHandle(0))), Text(CRect(INT32_MIN, INT32_MAX - 4, INT32_MIN + 4, INT32_MAX)));
    CLabelImplant none;
    // With no implant at all the bounds also shrink to the position; y was never set and stays 0.
    none.Common().x = -7;
    EXPECT_EQ(Text(none.GetBounds()), "-7,0,-7,0");
}

TEST(ImplantLabel, RecordsCarryTheImplantBlockReadByThePeer)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    // One text serves twice: the peer builds the library file from it, and later compares the
    // saved block with it. As the peer is Python, a mistake in the C++ writer cannot be hidden by
    // the same mistake in the C++ reader.
    const std::string spec = R"({"manufacturer":"Nordic Dental","implants":[
        {"name":"Conical 4.3","code":"NC43","family":"Conical","notes":"n","diameter":4.3,"length":11.5,
         "shapes":[[[0,0],[4,0],[4,10],[2,12],[0,10]],[[1,1],[3,1],[3,3]]]}]})";
    const std::string libraryPath = (folder / "a.IPlantLib").string();
    ASSERT_TRUE(annotations_test::PeerLibrary(libraryPath, spec));
    ASSERT_TRUE(ReadImplantLibraryFile(libraryPath.c_str()));
    ASSERT_EQ(GetImplantCount(), 1);
    auto* label = new CLabelImplant;
    label->Common().x = 30;
    label->Common().y = 40;
    ASSERT_TRUE(label->SetImplant(GetImplant(0), 1.2));
    label->SetCalibration(0.75);
    label->Type().angle = 0.5;
    // Emptied before saving, so the record has to be written from what the label itself holds and
    // not from the catalogue.
    FreeImplantLibrary();
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.AddLabel(label));
    UINT size = 0;
    const auto blob = manager.SaveLabels(size);
    ASSERT_TRUE(blob);
    const std::string blobPath = (folder / "labels.blob").string();
    const std::string specPath = (folder / "spec.json").string();
    std::ofstream(blobPath, std::ios::binary).write(reinterpret_cast<const char*>(blob.get()), size);
    std::ofstream(specPath) << spec;
    const auto result = qm::test::RunCommand(
        {annotations_test::SystemPython(), annotations_test::ImplantPeer(), "blocks", blobPath, specPath});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Python's json writes the floats it read: compare them in Python's own words.
    const std::string& out = result.output;
    EXPECT_NE(out.find("\"signature\": 2931728385"), std::string::npos) << out;  // 0xAEBEA001
    EXPECT_NE(out.find("\"factor\": 1.2"), std::string::npos) << out;
    EXPECT_NE(out.find("\"calibration\": 0.75"), std::string::npos) << out;
    EXPECT_NE(out.find("\"identifier\": 159609936"), std::string::npos) << out;  // 0x09837450
    EXPECT_NE(out.find("\"version\": 1"), std::string::npos) << out;
    EXPECT_NE(out.find("\"manufacturer\": \"Nordic Dental\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"sameshape\": true"), std::string::npos) << out;
    EXPECT_NE(out.find("\"blockend\": true"), std::string::npos) << out;
    const size_t at = out.find("\"error\": ");
    ASSERT_NE(at, std::string::npos) << out;
    // The number starts 9 characters on, the length of the searched key with its quotes, colon and
    // space. stod stops by itself at the first character that is not part of the number.
    EXPECT_LT(std::stod(out.substr(at + 9)), 1e-12) << out;

    // The record read back holds the same implant; a record cut inside the
    // block keeps the label without its implant.
    CLabelManagerImg reread;
    ASSERT_TRUE(reread.LoadLabels(blob.get(), size));
    ASSERT_EQ(reread.GetCount(), 1);
    const auto* back = dynamic_cast<const CLabelImplant*>(reread.Labels().front());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->GetImplant());
    EXPECT_EQ(back->GetImplant()->name, CString("Conical 4.3"));
    EXPECT_DOUBLE_EQ(back->Type().factor, 1.2);
    int recordSize = 0;
    const auto record = back->GetRecord(recordSize);
    CLabelImplant probe;
    // SetRecord returns how many bytes it used, or -1 for a record it refuses.
    EXPECT_EQ(probe.SetRecord(record.get(), recordSize), recordSize);
    // One byte short cuts the implant block, so only the fixed part counts: 44 bytes of common
    // record and 48 of implant record, 92 in all.
    EXPECT_EQ(probe.SetRecord(record.get(), recordSize - 1), 92);
    // The call before the cut one had given the probe an implant; the cut record must remove it
    // and not leave the old one standing.
    EXPECT_EQ(probe.GetImplant(), nullptr);
    // With 91 bytes even the fixed part is incomplete, so the record is refused as a whole.
    EXPECT_EQ(probe.SetRecord(record.get(), 91), -1);
    std::vector<BYTE> wrong(record.get(), record.get() + recordSize);
    // Byte 44 is the first byte after the common record, where the signature begins. A single
    // wrong bit there is enough for a refusal.
    wrong[44] ^= 1;
    EXPECT_EQ(probe.SetRecord(wrong.data(), recordSize), -1);
    // An implant without outline: flag 0, dimensions kept, nothing drawn, 50 by 50.
    CLabelImplant bare;
    auto* noOutline = MakeImplant();
    noOutline->outline.reset();
    ASSERT_TRUE(bare.SetImplant(noOutline, 1.0));
    const auto bareRecord = bare.GetRecord(recordSize);
    // recordSize was overwritten by the GetRecord call above, so it is the length of this shorter
    // record.
    ASSERT_EQ(probe.SetRecord(bareRecord.get(), recordSize), recordSize);
    ASSERT_TRUE(probe.GetImplant());
    EXPECT_DOUBLE_EQ(probe.GetImplant()->length, 10);
    EXPECT_FALSE(probe.GetImplant()->outline);
    EXPECT_EQ(probe.GetPixelSize(), CSize(50, 50));
    EXPECT_EQ(std::string(probe.GetDescription().GetString()), "");
}

TEST(ImplantLabel, DefaultsBlockKeepsFillOnlyAndWritesTheSignature)
{
    ImplantDefaultsGuard guard;
    qm::test::TempFolder folder;
    const std::string path = (folder / "block").string();
    LabelCommonRecord common = CLabelImplant::DefaultCommon();
    common.color = 0x123456;
    common.penSize = 3;
    // None of 9, 2 and 3 equals the 1, 0 and 1 expected below for factor, angle and calibration,
    // so a value wrongly taken from the file would show.
    LabelImplantRecord type{0x11111111, 7, 0, 0x00ABCDEF, 9.0, 2.0, 3.0, {}};
    {
        // The inner block ends the stream's life, which flushes the bytes to disk before the file
        // is opened again for reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&common), sizeof common);
        out.write(reinterpret_cast<const char*>(&type), sizeof type);
    }
    // Set to 0 so that the file's 0x11111111 would be noticed if loading took it over.
    CLabelImplant::DefaultType().signature = 0;
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(CLabelImplant::LoadClassDefaults(fd));
    ::close(fd);
    // Made only after loading, because a label picks up the class defaults when it is constructed.
    CLabelImplant made;
    EXPECT_EQ(made.Common().color, 0x123456u);
    EXPECT_EQ(made.Common().penSize, 3u);
    EXPECT_EQ(made.Type().noFill, 0u);
    EXPECT_EQ(made.Type().fillColor, 0x00ABCDEFu);
    EXPECT_EQ(made.Type().factor, 1.0);
    EXPECT_EQ(made.Type().angle, 0.0);
    EXPECT_EQ(made.Type().calibration, 1.0);
    EXPECT_EQ(CLabelImplant::DefaultType().signature, 0u);  // the word read is never taken
    // O_TRUNC matters for the size check: without it the 92 bytes written earlier would still be
    // there, and a save that wrote too little would pass.
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(CLabelImplant::SaveClassDefaults(fd));
    ::close(fd);
    const auto bytes = annotations_test::ReadAll(path);
    ASSERT_EQ(bytes.size(), 92u);
    uint32_t signature = 0;
    std::memcpy(&signature, bytes.data() + 44, 4);
    // The default in memory still holds 0, so the signature in the file comes from the constant
    // and not from that record.
    EXPECT_EQ(signature, kLabelImplantSignature);
}

// The catalogue, the remembered maker and family, and the current tool outlive a single test, so
// TearDown resets them. gtest runs it before the members are destroyed: the catalogue is emptied
// while the folder it was read from still exists.
class ImplantPlacing : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    void TearDown() override
    {
        FreeImplantLibrary();
        RememberedImplantManufacturer().Empty();
        RememberedImplantFamily().Empty();
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    // The index counts the buttons now shown for the chosen family, not the catalogue's entries.
    void ClickImplantButton(CSelectImplantDlg& dialog, int index)
    {
        // Lets Qt finish pending layout and painting first; before that the button's rectangle may
        // not be its final one.
        QApplication::processEvents();
        COCTRLPGraphicButtonListCtrl& list = dialog.ImplantList();
        const CRect rect = list.GetEntryScreenRect(index);
        QWidget* widget = list.GetWidget();
        // The list reports screen coordinates while the click needs the widget's own, hence
        // mapFromGlobal.
        ClickWidget(widget, widget->mapFromGlobal(QPoint(rect.CenterPoint().x, rect.CenterPoint().y)));
    }
    ImplantDefaultsGuard guard;
    qm::test::TempFolder folder;
};

TEST_F(ImplantPlacing, SelectImplantPlacesItAndThePropertiesDialogEditsIt)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    ASSERT_TRUE(annotations_test::PeerLibrary(
        (folder / "nordic.IPlantLib").string(),
        R"({"manufacturer":"Nordic Dental","implants":[
            {"name":"Conical 4.3","code":"NC43","family":"Conical","diameter":4.3,"length":11.5,
             "shapes":[[[0,0],[4,0],[4,10],[2,12],[0,10]],[[1,1],[3,1],[3,3]]]},
            {"name":"Straight 3.5","code":"NS35","family":"Straight","diameter":3.5,"length":8,
             "shapes":[[[0,0],[3,0],[3,8],[0,8]]]}]})"));
    WriteText((folder / "hand.IPlant").string(),
              Definition("Version 1\n4 10\n1\n5\n0 0\n4 0\n4 9\n2 10\n0 9\n", "Nordic Dental", "Conical"));
    // Finds three implants: two in the library file and one in the hand-written definition.
    ScanImplantFolder(folder.path().string().c_str());
    ASSERT_EQ(GetImplantCount(), 3);
    ImageView view(254, 400, 300);
    view.window.Manager().SetImplantView(&view.window);
    oipCurrentTool.SetTool(kLabelToolImplant);

    std::vector<std::string> manufacturers, families;
    // -1 is a count no list can have, so a handler that never ran or stopped early is noticed in
    // the checks after the click.
    int buttons = -1;
    // Registered before the click, because the click does not return until the modal dialog has
    // closed. A failed ASSERT in here leaves only the lambda, not the test.
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CSelectImplantDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(widget->windowTitle().toStdString(), "Select Implant");
        auto* boxes = qobject_cast<QComboBox*>(Control(dialog, CSelectImplantDlg::kManufacturers));
        auto* familyBox = qobject_cast<QComboBox*>(Control(dialog, CSelectImplantDlg::kFamilies));
        ASSERT_TRUE(boxes && familyBox);
        for (int i = 0; i < boxes->count(); ++i)
            manufacturers.push_back(boxes->itemText(i).toStdString());
        for (int i = 0; i < familyBox->count(); ++i)
            families.push_back(familyBox->itemText(i).toStdString());
        // The definition and the library's conical implant share the first family.
        buttons = dialog->ImplantList().GetCount();
        // The magnification has to be typed first: clicking an implant's button takes the implant
        // and closes the dialog without an OK.
        TypeInto(Control(dialog, CSelectImplantDlg::kMagnification), "120%");
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, std::string(QM_SCREENSHOT_DIR) + "/select-implant.png"));
        ClickImplantButton(*dialog, 1);
    });
    qm::test::Click(view.window, {200, 150});
    EXPECT_EQ(manufacturers, std::vector<std::string>{"Nordic Dental"});
    EXPECT_EQ(families, (std::vector<std::string>{"Conical", "Straight"}));
    EXPECT_EQ(buttons, 2);
    ASSERT_EQ(view.window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelImplant*>(view.window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->GetImplant());
    EXPECT_EQ(label->GetImplant()->name, CString("Conical 4.3"));
    EXPECT_DOUBLE_EQ(label->Type().factor, 1.2);
    // The place clicked becomes the centre of the new label.
    EXPECT_EQ(label->GetBounds().CenterPoint(), CPoint(200, 150));
    EXPECT_EQ(label->GetPixelSize().cx, 138);  // trunc(11.5 * 1.2 * 10 + 0.5)
    EXPECT_EQ(RememberedImplantManufacturer(), CString("Nordic Dental"));

    // The manager's calibration resizes it.
    view.window.Manager().SetCalibration(2.0);
    // Twice the calibration halves the size: 11.5 mm * 1.2 * 10 / 2 = 69.
    EXPECT_EQ(label->GetPixelSize().cx, 69);
    view.window.Manager().SetCalibration(1.0);

    // Cancel: nothing placed. A definition gone from the disk: the message, no label.
    EXPECT_EQ(oipCurrentTool.m_toolId, kLabelToolSelect);  // placing one returns to the select tool
    oipCurrentTool.SetTool(kLabelToolImplant);
    qm::test::WhenModal([](QWidget* widget) { ClickWidget(Control(DialogOf(widget), IDCANCEL)); });
    qm::test::Click(view.window, {100, 100});
    EXPECT_EQ(view.window.Manager().GetCount(), 1);
    // The catalogue in memory still lists the definition and shows its button; the file is missed
    // only when the button is clicked.
    std::filesystem::remove(folder / "hand.IPlant");
    oipCurrentTool.SetTool(kLabelToolImplant);
    // Has to exist before the click, as the message appears while the click is still being
    // handled.
    MessageBoxes boxes;
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CSelectImplantDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        ClickImplantButton(*dialog, 0);  // the definition comes first
    });
    qm::test::Click(view.window, {100, 100});
    EXPECT_EQ(view.window.Manager().GetCount(), 1);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Unable to load the selected implant file");
    EXPECT_EQ(boxes.captions.back(), "Implant Error");

    // The properties by a double click: fill, pen size and magnification.
    oipCurrentTool.SetTool(kLabelToolSelect);
    std::string caption, information;
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        CString text;
        dialog->GetDlgItem(CLabelImplantDlg::kInformation)->GetWindowText(text);
        information = text.GetString();
        TypeInto(Control(dialog, CLabelImplantDlg::kPenSize), "2");
        // The fill button opens a menu that waits for a choice, so the handler that makes the
        // choice is registered before the button is clicked.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32246); });  // "&No Fill"
        ClickWidget(Control(dialog, CLabelImplantDlg::kFillColorButton));
        TypeInto(Control(dialog, CLabelImplantDlg::kMagnification), "144%");
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(view.window, {200, 150});
    EXPECT_EQ(caption, "Implant Properties");
    EXPECT_EQ(information, "Dimensions: 4.3 mm diameter by 11.5 mm long \r\nProduct Family: Conical\r\nProduct Code: NC43");
    EXPECT_DOUBLE_EQ(label->Type().factor, 1.44);
    EXPECT_EQ(label->Common().penSize, 2u);
    EXPECT_EQ(label->Type().noFill, 1u);
    // OK stores pen size and fill as the defaults for new labels too, which is what the fixture's
    // guard puts back.
    EXPECT_EQ(CLabelImplant::DefaultCommon().penSize, 2u);
    EXPECT_EQ(CLabelImplant::DefaultType().noFill, 1u);

    // "0%" keeps 1.0; Cancel changes nothing.
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        TypeInto(Control(dialog, CLabelImplantDlg::kMagnification), "0%");
        ClickWidget(Control(dialog, IDOK));
    });
    qm::test::DoubleClick(view.window, {200, 150});
    // The factor was 1.44 before, so 1.0 comes from the fallback for a percentage not above 0 and
    // is not the old value left alone.
    EXPECT_DOUBLE_EQ(label->Type().factor, 1.0);
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        TypeInto(Control(dialog, CLabelImplantDlg::kMagnification), "150%");
        ClickWidget(Control(dialog, IDCANCEL));
    });
    qm::test::DoubleClick(view.window, {200, 150});
    // 150% was typed before Cancel, so a dialog that wrote its fields through at once would give
    // 1.5 here.
    EXPECT_DOUBLE_EQ(label->Type().factor, 1.0);
}

TEST(ImplantMagnification, TextsAndFactors)
{
    // The percent sign is optional and may follow a space. Text that holds no number, or a number
    // not above 0, gives 1.0, so the parser never returns a factor that SetImplant would refuse.
    struct Case {
        const char* text;
        double factor;
    } cases[] = {{"144%", 1.44}, {"144", 1.44}, {"0%", 1.0}, {"abc", 1.0}, {"", 1.0}, {"-50%", 1.0}, {"100%", 1.0},
                 {"250 %", 2.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseImplantMagnification(c.text), c.factor) << c.text;
    // The way back: 1.44 is shown as 144%, which the parser above reads as 1.44 again.
    EXPECT_EQ(std::string(FormatImplantMagnification(1.44).GetString()), "144%");
    EXPECT_EQ(std::string(FormatImplantMagnification(1.0).GetString()), "100%");
}

}  // namespace

namespace {

TEST_F(ImplantPlacing, EmptyCatalogueFallbackOfTheRememberedMakerAndUpdateList)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // The catalogue folder of a data root of the test's own.
    qm::platform::SetDataRootOverride(folder.path().string());
    const std::string implants = (folder / "Bin" / "Implants").string();
    EXPECT_EQ(std::string(GetImplantFolder().GetString()), implants);
    LoadImplantLibrary();  // no folder, no implants
    EXPECT_EQ(GetImplantCount(), 0);
    // Names that no implant will have, so the dialog must fall back to what it finds when the list
    // is updated.
    RememberedImplantManufacturer() = "Gone Dental";
    RememberedImplantFamily() = "Gone";
    // The folder now exists but is empty, so the dialog opens with no makers and no buttons.
    std::filesystem::create_directories(implants);
    int manufacturersBefore = -1, buttonsBefore = -1, buttonsAfter = -1;
    std::string chosenAfter, familyAfter;
    qm::test::WhenModal([&](QWidget* widget) {
        auto* dialog = dynamic_cast<CSelectImplantDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        auto* makers = qobject_cast<QComboBox*>(Control(dialog, CSelectImplantDlg::kManufacturers));
        ASSERT_NE(makers, nullptr);
        manufacturersBefore = makers->count();
        buttonsBefore = dialog->ImplantList().GetCount();
        // A library appears on the disk; "Update List" reads it.
        EXPECT_TRUE(annotations_test::PeerLibrary(
            implants + "/new.IPlantLib",
            R"({"manufacturer":"Bravo","implants":[{"name":"B1","family":"Short","length":6,"shapes":[[[0,0],[1,2]]]},
                {"name":"B2","family":"Long","length":12,"shapes":[[[0,0],[1,5]]]}]})"));
        ClickWidget(Control(dialog, CSelectImplantDlg::kUpdateList));
        // Read while the dialog is open and kept in the test's own strings, since the controls
        // belong to the dialog.
        chosenAfter = makers->currentText().toStdString();
        familyAfter = qobject_cast<QComboBox*>(Control(dialog, CSelectImplantDlg::kFamilies))->currentText().toStdString();
        buttonsAfter = dialog->ImplantList().GetCount();
        ClickWidget(Control(dialog, IDCANCEL));
    });
    CSelectImplantDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    qm::platform::SetDataRootOverride("");
    EXPECT_EQ(manufacturersBefore, 0);
    EXPECT_EQ(buttonsBefore, 0);
    // The implants read by "Update List" stay in the catalogue although the dialog was cancelled.
    EXPECT_EQ(GetImplantCount(), 2);
    // The remembered maker is gone: the first one, and its first family (sorted).
    EXPECT_EQ(chosenAfter, "Bravo");
    // The file names "Short" first, so "Long" can only come from the sorting; it holds one of the
    // two implants, hence the single button.
    EXPECT_EQ(familyAfter, "Long");
    EXPECT_EQ(buttonsAfter, 1);
    // The fallback replaces the remembered names as well, even when the dialog ends in Cancel.
    EXPECT_EQ(RememberedImplantManufacturer(), CString("Bravo"));
    EXPECT_EQ(RememberedImplantFamily(), CString("Long"));
    // -1 means that no implant was chosen.
    EXPECT_EQ(dialog.chosenIndex, -1);
}

}  // namespace
