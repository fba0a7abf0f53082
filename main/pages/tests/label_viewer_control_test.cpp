// The label viewer with the annotations library's own label manager: the
// four tool buttons, label mode, mouse events reaching the manager only over
// an image, keys reaching it always, the labels drawn over the image and the
// answers the labels ask of their view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "annotations/label_manager.h"
#include "annotations/undo_redo.h"
#include "controls/button_slider_container.h"
#include "imaging_ui/current_tool.h"
#include "pages/label_viewer_control.h"
#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"

namespace label_viewer_control_test {
namespace {

// The window the viewer sits in, owner of the labels' undo entries.
class Owner : public CWnd, public ILabelManagerOwner {
public:
    // A real top-level window, larger than the 400 x 300 viewer that the fixture places in it as a
    // child.
    Owner() { CreateEx(0, nullptr, "Owner", WS_OVERLAPPED, CRect(0, 0, 500, 400), nullptr, 0); }
    // The undo entries are dropped while the window and the other members still exist.
    ~Owner() override
    {
        undo.ClearAll();
        DestroyWindow();
    }
    // Hands out the address of the pointer, not the image. The tests give their image to the
    // viewer and leave this slot alone.
    COIPImage** GetLabelImageSlot() override { return &image; }
    CUndoRedoImgManager* GetLabelUndoManager() override { return &undo; }
    CLabelManagerImg* GetLabelManager() override { return manager; }
    CWnd* GetLabelWindow() override { return this; }
    void ApplyCalibrationFactor(double) override {}

    COIPImage* image = nullptr;
    CUndoRedoImgManager undo;
    CLabelManagerImg* manager = nullptr;
};

// The viewer's client area as drawn.
QImage Picture(CWnd& window)
{
    CRect client;
    window.GetClientRect(client);
    // A new QImage has undefined pixels. Filling it with white gives places the widget does not
    // paint a fixed value, so that two pictures can be compared pixel by pixel.
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    window.GetWidget()->render(&image);
    return image;
}

// Compares only the area both pictures share; a difference in size is not counted. Each comparison
// adds 0 or 1.
int DifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// A grey picture with the ramp of the pages' files.
std::unique_ptr<COIPImage> Ramp(DWORD width, DWORD height)
{
    auto image = std::make_unique<COIPImage>();
    auto* palette = new RGBQUAD[256];
    // Entry i is the grey level i, so the bytes written below are directly the brightness shown.
    for (int i = 0; i < 256; ++i)
        palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    image->SetPalette(256, palette);
    EXPECT_TRUE(image->Create("ramp", width, height, 96, 96, 8));
    // Neighbours in a row differ by 37 modulo 256, so the picture has no flat areas: the pixel at
    // (10, 10) gets (370 + 110) % 256 = 224.
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->GetBufferRow(y)[x] = static_cast<BYTE>((x * 37 + y * 11) % 256);
    return image;
}

// Handling one event can post another, such as a repaint after a move, so the queue is worked off
// several times.
void Settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Viewer, manager and owner are joined as on a page, except that the viewer does not know the
// manager yet: each test attaches it when it needs it.
class LabelViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
        // The link goes both ways: the owner hands out the manager, and the manager reaches its
        // undo entries and window through the owner.
        owner->manager = &manager;
        manager.SetOwner(owner.get());
        ASSERT_TRUE(viewer.Create(CRect(0, 0, 400, 300), owner.get(), 1007, WS_CHILD | WS_VISIBLE));
        owner->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The order matters: the viewer lets go of the manager, the child window goes before its
        // parent, and the owner clears its undo entries while the manager still lives. The current
        // tool is global, so it is reset lest the next test start with this one's tool.
        viewer.AttachLabelManager(nullptr);
        viewer.DestroyWindow();
        owner.reset();
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    void Show(DWORD width, DWORD height)
    {
        // The fixture keeps the image because the viewer is given only a bare pointer, which has
        // to stay valid while it is shown.
        image = Ramp(width, height);
        viewer.SetImage(image.get(), nullptr, TRUE, FALSE);
        // At actual size one image pixel covers one client pixel, so the sizes and pixel counts
        // the tests expect hold on the screen.
        viewer.ZoomActualSize();
        Settle();
    }
    // Takes image coordinates and converts them for the mouse, so a label's bounds can be compared
    // with the same numbers wherever the viewer places the image.
    void DrawRectangle(CPoint from, CPoint to)
    {
        oipCurrentTool.SetTool(kLabelToolRectangle);
        viewer.SetMouseMode(CLabelViewerControl::kLabelMouseMode, TRUE);
        qm::test::Drag(viewer, viewer.ImageToClient(from.x, from.y), viewer.ImageToClient(to.x, to.y));
        Settle();
    }

    std::unique_ptr<Owner> owner;
    CLabelViewerControl viewer;
    CLabelManagerImg manager;
    std::unique_ptr<COIPImage> image;
};

TEST_F(LabelViewer, TheFourToolsSwitchEditingAndTheCurrentTool)
{
    viewer.SetToolbarOptions(TRUE, TRUE, 0xFFFFFFFFu, 0xFFFFFFFFu);
    viewer.CreateToolbar();
    COCTRLPButtonSliderContainer* buttons = viewer.GetToolbarButtons(OIPIV_TOOLBAR_LEFT);
    ASSERT_NE(buttons, nullptr);
    // Separators are left out, so the last four entries are real commands.
    std::vector<UINT> last;
    for (const auto& entry : buttons->entries)
        if (!entry->IsSeparator())
            last.push_back(entry->commandId);
    // Fatal, because with fewer than four commands end() - 4 would lie before the beginning.
    ASSERT_GE(last.size(), 4u);
    EXPECT_EQ(std::vector<UINT>(last.end() - 4, last.end()), (std::vector<UINT>{13, 14, 15, 16}))
        << "pointer, measurement, calibrate and pen close the toolbar";

    viewer.AttachLabelManager(&manager);
    struct Case {
        UINT command;
        int tool;
        BOOL editing;
    };
    // Of the four commands only 16 turns editing off. It comes first and again after 14, so both
    // directions of the switch are seen: off, on, on, off, on.
    for (const Case& c : {Case{16, 9, FALSE}, Case{13, 1, TRUE}, Case{14, 11, TRUE}, Case{16, 9, FALSE},
                          Case{15, 12, TRUE}}) {
        SCOPED_TRACE(c.command);
        viewer.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(oipCurrentTool.m_toolId, c.tool);
        EXPECT_EQ(manager.IsEditingEnabled(), c.editing);
        EXPECT_TRUE(viewer.IsLabelMode());
        EXPECT_TRUE(viewer.IsMouseMode(CLabelViewerControl::kLabelMouseMode));
    }
    viewer.SetMouseMode(OIPIV_MODE_PAN, TRUE);
    EXPECT_FALSE(viewer.IsLabelMode()) << "another mouse mode ends label mode";
}

TEST_F(LabelViewer, MouseEventsReachTheManagerOnlyInLabelModeOverAnImage)
{
    viewer.AttachLabelManager(&manager);
    // No image: the drag goes to the base viewer only.
    DrawRectangle({10, 10}, {60, 40});
    EXPECT_EQ(manager.GetCount(), 0);

    // The same tool and the same drag as in the label mode case below, so the mouse mode is the
    // only difference between the two results.
    Show(200, 150);
    viewer.SetMouseMode(OIPIV_MODE_PAN, TRUE);
    oipCurrentTool.SetTool(kLabelToolRectangle);
    qm::test::Drag(viewer, viewer.ImageToClient(10, 10), viewer.ImageToClient(60, 40));
    Settle();
    EXPECT_EQ(manager.GetCount(), 0) << "outside label mode the mouse pans";

    DrawRectangle({10, 10}, {60, 40});
    // Exactly one label also shows that neither of the two earlier drags left anything behind. The
    // check is fatal because front() needs a label.
    ASSERT_EQ(manager.GetCount(), 1);
    const CRect bounds = manager.Labels().front()->GetBounds();
    // One pixel of tolerance allows for rounding between client and image coordinates.
    EXPECT_NEAR(bounds.left, 10, 1);
    EXPECT_NEAR(bounds.top, 10, 1);
    EXPECT_NEAR(bounds.right, 60, 1);
    EXPECT_NEAR(bounds.bottom, 40, 1);
}

TEST_F(LabelViewer, KeysReachTheManagerInEveryMode)
{
    viewer.AttachLabelManager(&manager);
    Show(200, 150);
    DrawRectangle({10, 10}, {60, 40});
    ASSERT_EQ(manager.GetCount(), 1);
    // Delete acts on the selected label, so the selection is made explicitly before the mouse mode
    // changes.
    manager.SelectLabel(manager.Labels().front());
    viewer.SetMouseMode(OIPIV_MODE_PAN, TRUE);
    qm::test::PressKey(viewer, VK_DELETE);
    Settle();
    EXPECT_EQ(manager.GetCount(), 0) << "Delete removes the selected label outside label mode too";
}

TEST_F(LabelViewer, LabelsAreDrawnOverTheImageAndAskTheirViewForItsAnswers)
{
    viewer.AttachLabelManager(&manager);
    Show(200, 150);
    viewer.SetCalibration(0.25);
    EXPECT_EQ(viewer.GetLabelViewImage(), viewer.GetDisplayImage());
    EXPECT_DOUBLE_EQ(viewer.GetLabelViewScale(), viewer.GetZoom());
    EXPECT_DOUBLE_EQ(viewer.GetLabelViewCalibration(), 0.25);
    EXPECT_EQ(viewer.GetLabelViewOrigin(), viewer.ImageToClient(0, 0));

    // Taken with the manager attached but without labels, so that the label is the only thing
    // added in the next picture.
    const QImage before = Picture(viewer);
    DrawRectangle({20, 20}, {120, 90});
    ASSERT_EQ(manager.GetCount(), 1);
    // Without a selection the picture holds no selection marks, which would add to the pixels
    // counted.
    manager.DeselectAll();
    viewer.Invalidate(FALSE);
    Settle();
    const QImage drawn = Picture(viewer);
    viewer.AttachLabelManager(nullptr);
    Settle();
    const QImage detached = Picture(viewer);
    // The outline is about 2 * (100 + 70) = 340 pixels long. The limit of 300 leaves room for
    // places where the line happens to match the image beneath.
    EXPECT_GT(DifferentPixels(before, drawn), 300) << "the outline of a 100 x 70 rectangle";
    EXPECT_EQ(DifferentPixels(before, detached), 0) << "without a manager nothing is drawn over the image";
    // Only the outline: the inside shows the image.
    const CPoint inside = viewer.ImageToClient(70, 55);
    // (70, 55) is the middle of the rectangle from (20, 20) to (120, 90), far from its outline.
    EXPECT_EQ(drawn.pixel(inside.x, inside.y), before.pixel(inside.x, inside.y));
}

}  // namespace
}  // namespace label_viewer_control_test
