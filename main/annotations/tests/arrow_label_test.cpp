// The arrow label: its outline from the head size and the vector, drawn by
// real mouse drags and saved as the Python struct peer (which works the
// outline out on its own) writes it; the schemes; the property dialog.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <string>

#include "annotations/label_arrow.h"
#include "annotations/label_manager.h"
#include "annotations/label_style_dlg.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "label_window.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

using Outline = std::array<std::array<int, 2>, 7>;

// Pairs the record's separate x and y arrays into points, so that a whole outline compares with
// one EXPECT_EQ. The order is tip, head corner, neck, two tail corners, neck, head corner.
Outline OutlineOf(const CLabelArrow& arrow)
{
    Outline out{};
    for (int i = 0; i < 7; ++i)
        out[i] = {arrow.Type().outlineX[i], arrow.Type().outlineY[i]};
    return out;
}

TEST(ArrowLabel, OutlineOfHeadSizeAndVector)
{
    struct Case {
        const char* name;
        uint32_t width;
        CPoint vector;
        Outline outline;
    };
    // Outlines are offsets from the tip. At width 5 the head is 15 long and its corners lie 15 and
    // -14 off the axis; the shaft runs at 7 and -6. In the second case the vector is only 10 long,
    // so the tail corners stop at 15, level with the neck.
    const Case cases[] = {
        {"100 to the right; negative y one pixel short", 5, {100, 0},
         {{{0, 0}, {15, 15}, {15, 7}, {100, 7}, {100, -6}, {15, -6}, {15, -14}}}},
        {"10 to the right: the shaft is at least the head", 5, {10, 0},
         {{{0, 0}, {15, 15}, {15, 7}, {15, 7}, {15, -6}, {15, -6}, {15, -14}}}},
        {"100 straight up", 5, {0, -100},
         {{{0, 0}, {15, -14}, {7, -14}, {7, -99}, {-6, -99}, {-6, -14}, {-14, -14}}}},
    };
    for (const Case& c : cases) {
        CLabelArrow arrow;
        arrow.Type().width = c.width;
        // The tip sits away from the origin, so an outline stored in image coordinates instead of
        // offsets would fail every case.
        arrow.SetPoints(50, 60, 50 + c.vector.x, 60 + c.vector.y);
        EXPECT_EQ(OutlineOf(arrow), c.outline) << c.name;
    }
}

TEST(ArrowLabel, ScaleKeepsTheHeadAtLeastOnePixelAndBoundsSpanTheOutline)
{
    CLabelArrow arrow;
    arrow.Type().width = 4;
    arrow.SetPoints(100, 100, 200, 100);
    // A tenth of width 4 is 0.4, which has to become 1 and not 0, while the tip's x and the
    // vector's length of 100 both scale to 10.
    arrow.Scale(0.1, 0.1);
    EXPECT_EQ(arrow.Type().width, 1u);
    EXPECT_EQ(arrow.Common().x, 10);
    EXPECT_EQ(arrow.Type().dx, 10);
    // Tip near the top left corner, pointing up-left: the outline reaches past the image.
    CLabelArrow corner;
    corner.Type().width = 5;
    // The vector is (60, 80), 100 long, so the 15 pixel head has its neck at about (9, 12) from
    // the tip. One head corner then lies about 12 further left, near x = 1 + 9 - 12 = -2.
    corner.SetPoints(1, 3, 61, 83);
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (const auto& p : OutlineOf(corner)) {
        minX = std::min(minX, 1 + p[0]);
        maxX = std::max(maxX, 1 + p[0]);
        minY = std::min(minY, 3 + p[1]);
        maxY = std::max(maxY, 3 + p[1]);
    }
    // Makes sure the arrow really crosses the left edge; otherwise the comparison of bounds would
    // not show that they are left unclipped.
    EXPECT_LT(minX, 0);
    EXPECT_EQ(corner.GetBounds(), CRect(minX, minY, maxX, maxY));
    // The handles move the tip and the tail end.
    corner.ResizeByHandle(kLabelHandleTopLeft, 0, 0, 12, 3);
    // Only the tip moves, to (12, 3). The tail end stays at (61, 83), so the vector becomes (61 -
    // 12, 83 - 3).
    EXPECT_EQ(CPoint(corner.Type().dx, corner.Type().dy), CPoint(49, 80));
    corner.ResizeByHandle(kLabelHandleTopRight, 0, 0, 112, 3);
    // Now the tail end moves to (112, 3) and the tip stays at (12, 3). That makes the vector (100,
    // 0), whose fourth outline point is known from the first case of the outline test.
    EXPECT_EQ(CPoint(corner.Type().dx, corner.Type().dy), CPoint(100, 0));
    EXPECT_EQ(OutlineOf(corner)[3], (std::array<int, 2>{100, 7}));
}

TEST(ArrowLabel, XorInvertsTheOutlineOnlyUnlessFilled)
{
    struct Case {
        uint32_t hollow;
        QColor inside;
    };
    // On a white canvas an inverted pixel is black, so the inside stays white for a hollow arrow
    // and turns black for a filled one.
    for (const Case& c : {Case{1, Qt::white}, Case{0, Qt::black}}) {
        QImage canvas(140, 60, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.AttachImage(&canvas);
        CLabelArrow arrow;
        arrow.Type().width = 6;
        arrow.Type().hollow = c.hollow;
        arrow.Common().colorScheme = kLabelSchemeXor;
        arrow.Common().penSize = 1;
        arrow.SetPoints(10, 30, 130, 30);
        arrow.Draw(&dc, 0, 0, 1.0);
        dc.DetachImage();
        EXPECT_EQ(canvas.pixelColor(80, 30), c.inside) << c.hollow;  // inside the shaft
        if (c.hollow != 0) {
            EXPECT_EQ(canvas.pixelColor(80, 30 + 8), QColor(Qt::black));  // the shaft's lower edge
        }
        // 25 pixels above the axis and well outside the outline, so it must stay white in both
        // cases.
        EXPECT_EQ(canvas.pixelColor(80, 5), QColor(Qt::white)) << c.hollow;
    }
}

TEST(ArrowLabel, MouseDragsSaveThePeersBytes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    struct Drag {
        CPoint from;
        CPoint to;
    };
    // Right, up and left, steeply down, and a drag of about 4 pixels, shorter than the head.
    const Drag drags[] = {{{40, 50}, {140, 50}}, {{120, 90}, {30, 20}}, {{60, 30}, {75, 110}}, {{10, 100}, {14, 99}}};
    std::string json;
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    for (const Drag& d : drags) {
        oipCurrentTool.SetTool(kLabelToolArrow);
        qm::test::Drag(window, d.from, d.to);
        // The newest label comes first in the blob.
        json = "{\"kind\":\"arrow\",\"x\":" + std::to_string(d.from.x) + ",\"y\":" + std::to_string(d.from.y) +
               ",\"dx\":" + std::to_string(d.to.x - d.from.x) + ",\"dy\":" + std::to_string(d.to.y - d.from.y) +
               ",\"width\":5}" + (json.empty() ? "" : ",") + json;
    }
    json = "[" + json + "]";
    // A click without a drag makes no arrow.
    oipCurrentTool.SetTool(kLabelToolArrow);
    qm::test::Drag(window, {150, 20}, {150, 20});
    oipCurrentTool.SetTool(kLabelToolSelect);
    ASSERT_EQ(window.Manager().GetCount(), 4);
    qm::test::TempFolder folder;
    const auto expected = annotations_test::PeerBlob(folder.path().string(), json);
    // PeerBlob returns nothing when the script fails; stopping here keeps that apart from a real
    // difference in the bytes.
    ASSERT_FALSE(expected.empty());
    UINT size = 0;
    const auto saved = window.Manager().SaveLabels(size);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), expected);

    // A peer record with an outline of its own is drawn with that outline.
    const auto odd = annotations_test::PeerBlob(
        folder.path().string(),
        R"([{"kind":"arrow","x":5,"y":5,"dx":50,"dy":0,"width":5,"outline":[[0,0],[1,2],[3,4],[5,6],[7,8],[9,10],[-11,-12]]}])");
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.LoadLabels(odd.data(), static_cast<UINT>(odd.size())));
    ASSERT_EQ(manager.GetCount(), 1);
    // The outline's x runs from -11 to 9 and its y from -12 to 10; added to the tip at (5, 5) that
    // gives these bounds. An outline worked out afresh from dx 50 would reach x = 55.
    EXPECT_EQ(manager.Labels().front()->GetBounds(), CRect(-6, -7, 14, 15));
}

TEST(ArrowLabel, DialogTakesWidthAndFillAndMakesThemTheDefaults)
{
    qm::platform::ui::EnsureApplication();
    // Accepting the dialog changes defaults shared by the whole process, so copies are kept and
    // put back at the end for the tests that follow.
    const LabelCommonRecord savedCommon = CLabelArrow::DefaultCommon();
    const LabelArrowRecord savedType = CLabelArrow::DefaultType();
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    auto image = std::make_unique<COIPImage>();
    ASSERT_TRUE(image->Create(200, 150, 24));
    window.SetImage(image.release());
    oipCurrentTool.SetTool(kLabelToolArrow);
    qm::test::Drag(window, {30, 60}, {150, 60});
    oipCurrentTool.SetTool(kLabelToolSelect);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* arrow = dynamic_cast<CLabelArrow*>(window.Manager().Labels().front());
    ASSERT_NE(arrow, nullptr);
    std::string caption;
    // Set up before the double click, because the dialog is modal and has to be driven while that
    // click is still being handled.
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        TypeInto(Control(dialog, CLabelStyleDlg::kWidth), "9");
        // The menu opens during the click on the next line, so its handler must be waiting first.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32021); });  // "&Yellow"
        ClickWidget(Control(dialog, CLabelStyleDlg::kFillColorButton));
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, std::string(QM_SCREENSHOT_DIR) + "/arrow-properties.png"));
        ClickWidget(Control(dialog, IDOK));
    });
    // (100, 60) lies on the shaft of the arrow dragged from (30, 60) to (150, 60).
    qm::test::DoubleClick(window, {100, 60});
    EXPECT_EQ(caption, "Arrow Properties");
    EXPECT_EQ(arrow->Type().width, 9u);
    // Nothing in the dialog was told to fill the arrow: picking a fill colour is enough to clear
    // hollow.
    EXPECT_EQ(arrow->Type().hollow, 0u);
    // A COLORREF keeps red in the low byte, so yellow, red plus green, is 0x00FFFF.
    EXPECT_EQ(arrow->Type().fillColor, 0x00FFFFu);
    EXPECT_EQ(OutlineOf(*arrow)[1], (std::array<int, 2>{27, 27}));  // the outline follows the new width
    EXPECT_EQ(CLabelArrow::DefaultType().width, 9u);
    // An arrow made after the dialog closes starts from the new defaults.
    CLabelArrow next;
    EXPECT_EQ(next.Type().width, 9u);
    EXPECT_EQ(next.Type().hollow, 0u);
    CLabelArrow::DefaultCommon() = savedCommon;
    CLabelArrow::DefaultType() = savedType;
}

}  // namespace
