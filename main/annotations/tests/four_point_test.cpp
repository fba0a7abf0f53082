// The four-point bisection label: the construction on hand-worked cases,
// the degenerate results (including a record's NaN or huge factor),
// placement by real clicks with its cancellations, the defaults block and
// the dialog whose sample writes the kind's defaults even on Cancel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "annotations/four_point_properties.h"
#include "annotations/label_four_point.h"
#include "annotations/label_manager.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "label_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace four_point_test {
namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// Exercises the label built from four points at three levels: the bare construction function, a
// label rebuilt from a record, and a label made or edited through simulated mouse input in a test
// window. Table rows run with fresh output arrays or a fresh window, so one row cannot inherit
// results from the row before. The current tool, the beep hook and the kind's class defaults are
// shared by the whole process, so the tests that change them reset them at the end. Window tests
// choose the tool first, then send the clicks, and go back to the select tool before a finished
// label is opened.
struct Construction {
    const char* name;
    POINT points[4];
    // Sets how far the line runs past the figure. With 2.0, the midpoints (50, 0) and (50, 100)
    // give y from -99 to 200, about one midpoint distance beyond each of them.
    double extension;
    BOOL built;
    POINT line[2];
    POINT perpendicular[2];
};

TEST(FourPoint, ConstructionOfTheBisectionAndItsPerpendicular)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the second row the midpoints of points 1-2 and 3-4 are both (50, 50), which gives no
    // direction. The expected horizontal line runs through (0, 50) and (100, 50), the midpoints of
    // points 1-4 and 2-3. In the rows that are not built, the line collapses onto the first point.
    const Construction cases[] = {
        {"square, D = 2", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 2.0, TRUE, {{50, -99}, {50, 200}},
         {{199, 50}, {-99, 50}}},
        {"same midpoints: rearranged twice", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, 2.0, TRUE,
         {{-99, 50}, {200, 50}}, {{50, -98}, {50, 200}}},
        {"two equal points", {{10, 10}, {50, 20}, {10, 10}, {80, 90}}, 2.0, FALSE, {{10, 10}, {10, 10}}, {{0, 0}, {0, 0}}},
        {"NaN factor", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, nan, FALSE, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
        {"factor beyond 32 bits", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1e12, FALSE, {{0, 0}, {0, 0}},
         {{0, 0}, {0, 0}}},
    };
    for (const Construction& c : cases) {
        // Starts at (7, 7), which no row expects, so a failed construction must still write both
        // ends of the line.
        POINT line[2] = {{7, 7}, {7, 7}};
        POINT perpendicular[2] = {{0, 0}, {0, 0}};
        EXPECT_EQ(BuildFourPointBisection(c.points, c.extension, line, perpendicular), c.built) << c.name;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(CPoint(line[i]), CPoint(c.line[i])) << c.name << " line " << i;
            EXPECT_EQ(CPoint(perpendicular[i]), CPoint(c.perpendicular[i])) << c.name << " perpendicular " << i;
        }
    }
}

// Counts message beeps while it lives. The hook holds a pointer to this object, so the destructor
// has to remove it before the counter goes away.
struct Beeps {
    Beeps()
    {
        qm::platform::ui::SetMessageBeepHook([this](UINT) { ++count; });
    }
    ~Beeps() { qm::platform::ui::SetMessageBeepHook(nullptr); }
    int count = 0;
};

TEST(FourPoint, FourClicksMakeTheLabelAndCancellationsBeep)
{
    struct Case {
        const char* name;
        int clicks;         // single clicks before the ending
        int ending;         // 0 a fourth click, 1 a double click, 2 a right click
        int labels;
        int beeps;
    };
    const Case cases[] = {
        {"four clicks", 4, -1, 1, 0},
        {"three clicks and a double click", 3, 1, 1, 0},
        {"one click and a double click", 1, 1, 0, 1},
        {"two clicks and a right click", 2, 2, 0, 1},
    };
    // The square of the construction test moved by (20, 20), so the expected bisector is that one
    // moved too: x = 70, y from -99 + 20 = -79 to 200 + 20 = 220.
    const CPoint at[4] = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};
    for (const Case& c : cases) {
        // Declared before the window and so destroyed after it; the hook still has a live counter
        // while the window closes.
        Beeps beeps;
        LabelWindow window;
        ASSERT_TRUE(window.Make());
        oipCurrentTool.SetTool(kLabelToolFourPointBisection);
        for (int i = 0; i < c.clicks; ++i) {
            qm::test::Hover(window, at[i]);
            qm::test::Click(window, at[i]);
        }
        // The closing gesture lands on the next unused point, so after three clicks the double
        // click supplies at[3] as the fourth point. The row with four clicks has ending -1 and
        // skips both branches, which keeps the index inside the array.
        if (c.ending == 1)
            qm::test::DoubleClick(window, at[c.clicks]);
        if (c.ending == 2)
            qm::test::Click(window, at[c.clicks], Qt::NoModifier, Qt::RightButton);
        ASSERT_EQ(window.Manager().GetCount(), c.labels) << c.name;
        EXPECT_EQ(beeps.count, c.beeps) << c.name;
        if (c.labels == 1) {
            auto* label = dynamic_cast<CLabelFourPointBisection*>(window.Manager().Labels().front());
            ASSERT_NE(label, nullptr) << c.name;
            EXPECT_TRUE(label->IsComplete()) << c.name;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(label->Point(i), at[i]) << c.name << " point " << i;
            POINT a, b, mid;
            label->GetBisector(&a, &b);
            EXPECT_EQ(CPoint(a), CPoint(70, -79)) << c.name;
            EXPECT_EQ(CPoint(b), CPoint(70, 220)) << c.name;
            label->GetBisectorMidpoint(&mid);
            // The ends -79 and 220 add up to 141, and half of that, 70.5, is reported as 71.
            EXPECT_EQ(CPoint(mid), CPoint(70, 71)) << c.name;
            // The bounds cover the four clicked points only; the drawn line reaches far outside
            // them.
            EXPECT_EQ(label->GetBounds(), CRect(20, 20, 120, 120)) << c.name;
            // The whole sequence of clicks is one undo step, not one per point.
            EXPECT_EQ(window.Undo().GetUndoCount(), 1) << c.name;
        }
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
}

TEST(FourPoint, RecordWithANaNFactorDrawsTheDegenerateLine)
{
    CLabelFourPointBisection label;
    label.SetPoints(CPoint(0, 0), CPoint(100, 0), CPoint(100, 100), CPoint(0, 100));
    label.Type().extension = std::numeric_limits<double>::quiet_NaN();
    int size = 0;
    const auto record = label.GetRecord(size);
    ASSERT_EQ(size, 108);
    // The factory returns a raw pointer that the test must give back through DeleteLabelObject.
    CLabelObject* read = CreateLabelFromRecord(record.get(), size);
    ASSERT_NE(read, nullptr);
    auto* fourPoint = dynamic_cast<CLabelFourPointBisection*>(read);
    ASSERT_NE(fourPoint, nullptr);
    POINT a, b;
    fourPoint->GetBisector(&a, &b);
    EXPECT_EQ(CPoint(a), CPoint(0, 0));
    EXPECT_EQ(CPoint(b), CPoint(0, 0));
    // One byte less than the 108 of a full record is enough for a refusal.
    EXPECT_EQ(read->SetRecord(record.get(), 107), -1);
    DeleteLabelObject(read);
}

TEST(FourPoint, PointsAtOppositeEndsOfTheRangeGiveBoundsAndBurnNothingOutside)
{
    // A stored record may hold any coordinates; the bounds must come out
    // without overflowing and the burn must stay inside the image.
    CLabelFourPointBisection label;
    // The width from INT_MIN + 20 to 40 is 2147483668, which is 21 more than an int can hold, so
    // code that subtracts the edges as int would overflow here.
    label.SetPoints(CPoint(20, 20), CPoint(std::numeric_limits<int>::min() + 20, 30),
                    CPoint(30, std::numeric_limits<int>::max() - 5), CPoint(40, 40));
    const CRect bounds = label.GetBounds();
    EXPECT_EQ(bounds.left, std::numeric_limits<int>::min() + 20);
    EXPECT_EQ(bounds.bottom, std::numeric_limits<int>::max() - 5);
    auto* image = new COIPImage;
    ASSERT_TRUE(image->Create(64, 48, 8));
    // The burn gets the address of the pointer and may put another image there, so from here on
    // only slot is used and deleted.
    COIPImage* slot = image;
    label.RenderIntoImage(&slot, nullptr, nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetWidth(), 64u);
    EXPECT_EQ(slot->GetHeight(), 48u);
    delete slot;
}

TEST(FourPoint, DefaultsBlockCarriesTheSignatureAndTheDialogSampleWritesDefaultsEvenOnCancel)
{
    qm::platform::ui::EnsureApplication();
    // The defaults are one copy per kind and the dialog below overwrites them; without these saved
    // copies later tests would start from its values.
    const LabelCommonRecord savedCommon = CLabelFourPointBisection::DefaultCommon();
    const LabelFourPointRecord savedType = CLabelFourPointBisection::DefaultType();
    qm::test::TempFolder folder;
    const std::string path = (folder / "block").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(CLabelFourPointBisection::SaveClassDefaults(fd));
    ::close(fd);
    const auto bytes = annotations_test::ReadAll(path);
    ASSERT_EQ(bytes.size(), 108u);
    uint32_t signature = 0;
    double factor = 0;
    // The kind's own data starts 44 bytes into the block with its signature, and the factor lies
    // 40 bytes after that. memcpy avoids reading a double at an address that may not be aligned
    // for it.
    std::memcpy(&signature, bytes.data() + 44, 4);
    std::memcpy(&factor, bytes.data() + 44 + 40, 8);
    EXPECT_EQ(signature, kLabelFourPointSignature);
    EXPECT_EQ(factor, 2.0);

    LabelWindow window;
    ASSERT_TRUE(window.Make());
    auto image = std::make_unique<COIPImage>();
    ASSERT_TRUE(image->Create(240, 200, 24));
    window.SetImage(image.release());
    oipCurrentTool.SetTool(kLabelToolFourPointBisection);
    for (CPoint p : {CPoint(20, 20), CPoint(120, 30), CPoint(130, 130), CPoint(30, 120)})
        qm::test::Click(window, p);
    oipCurrentTool.SetTool(kLabelToolSelect);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelFourPointBisection*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    const uint32_t dotBefore = label->Type().dotSize;
    std::string caption;
    // Cancel comes first, while the label still has its original dot size, so a value leaking into
    // the label would show. The second pass then confirms a different number.
    for (bool confirm : {false, true}) {
        // The callback must be in place before the double click below, because that click does not
        // return until the modal dialog has closed.
        qm::test::WhenModal([&](QWidget* widget) {
            caption = widget->windowTitle().toStdString();
            auto* dialog = dynamic_cast<CLabelFourPointDlg*>(DialogOf(widget));
            ASSERT_NE(dialog, nullptr);
            CPropertyPage* page = dialog->Sheet().GetPage(0);
            ASSERT_NE(page, nullptr);
            TypeInto(Control(page, CLabelFourPointPage::kDotSize), confirm ? "3" : "9");
            if (confirm) {
                ClickWidget(Control(page, CLabelFourPointPage::kShowPerpendicular));
                ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(
                    dialog, std::string(QM_SCREENSHOT_DIR) + "/four-point-properties.png"));
            }
            // The cancelled pass depends on this repaint: drawing the sample is what carries the
            // typed 9 into the defaults. Events are processed before the closing click so that the
            // drawing has happened by then.
            dialog->RepaintSample();
            QApplication::processEvents();
            widget->repaint();
            ClickWidget(Control(dialog, confirm ? IDOK : IDCANCEL));
        });
        qm::test::DoubleClick(window, {70, 70});
        // caption starts empty, so in the first pass this also shows that the dialog really
        // opened.
        EXPECT_EQ(caption, "Four Point Bisection Properties");
        if (!confirm) {
            // Kept as the kind has always done: the sample's values stay in the defaults.
            EXPECT_EQ(label->Type().dotSize, dotBefore);
            EXPECT_EQ(CLabelFourPointBisection::DefaultType().dotSize, 9u);
        }
    }
    EXPECT_EQ(label->Type().dotSize, 3u);
    EXPECT_EQ(label->Type().showPerpendicular, 1u);
    EXPECT_EQ(CLabelFourPointBisection::DefaultType().showPerpendicular, 1u);
    CLabelFourPointBisection::DefaultCommon() = savedCommon;
    CLabelFourPointBisection::DefaultType() = savedType;
}

}  // namespace
}  // namespace four_point_test
