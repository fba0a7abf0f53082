// The print image layout control driven by real mouse and key events,
// offscreen, over a layout file written by the independent PIL writer
// (print_layout/model/tests/data/pil_files.py): an image tile 100 by 80
// units and, 10 units right of it, a text tile 80 by 40.
// QM_CONTROLS_DOC_DIR=docs writes docs/print-layout-control.png.
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_layout_control/print_image_layout_control.h"
#include "platform/ui/ui_application.h"
#include "print_layout/print_image_layout.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

// Rectangles in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace print_image_layout_control_test {

constexpr UINT kChanged = 0x40A;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

class Owner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER && message < 0x8000)
            received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Received> received;
};

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

std::string Script() { return std::string(QM_SOURCE_DIR) + "/print_layout/model/tests/data/pil_files.py"; }

class PrintLayoutControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(qm::test::HaveTool("python3"), "python3");
        const auto ran = qm::test::Shell("python3 " + qm::test::Quote(Script()) + " " + qm::test::Quote(m_folder.path()));
        ASSERT_EQ(ran.status, 0) << ran.output;
        ASSERT_TRUE(m_layout.LoadFromFile(File("layout_v4.pil")));
        ASSERT_EQ(m_layout.m_tiles.GetSize(), 2);
        ASSERT_TRUE(m_owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 460, 360), nullptr, 0));
        ASSERT_TRUE(m_control.Create(&m_owner, CRect(30, 30, 430, 330), 1007));
        m_control.SetNotifyWindow(&m_owner);
        m_control.SetNotify(kChanged, 0);
        m_control.SetDoubleClickNotify(kChanged, 1);
        m_control.SetLayout(&m_layout);
        Paint();
        // As drawn: the drawing moves the tiles to start at the origin.
        m_image = Image()->m_rect;
        m_text = Text()->m_rect;
        ASSERT_EQ(m_text.left - m_image.right, 10);
    }
    // The model maps points from its last drawing.
    void Paint()
    {
        m_control.Invalidate(FALSE);
        m_control.UpdateWindow();
        Pump();
    }
    CString File(const char* name) const { return CString((m_folder.path() / name).string().c_str()); }
    // A client point that maps exactly onto the layout point.
    CPoint At(int x, int y) const
    {
        const CPoint near = m_layout.LayoutToDevice(x, y);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (m_layout.DeviceToLayout(near.x + dx, near.y + dy) == CPoint(x, y))
                    return CPoint(near.x + dx, near.y + dy);
        ADD_FAILURE() << "no client point for " << x << ", " << y;
        return near;
    }
    COPPPrintImageLayoutTileBase* Image() const { return m_layout.m_tiles[0]; }
    COPPPrintImageLayoutTileBase* Text() const { return m_layout.m_tiles[1]; }
    void Press(CPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        qm::test::SendMouse(m_control, QEvent::MouseButtonPress, p, Qt::LeftButton, m);
    }
    void MoveTo(CPoint p) { qm::test::SendMouse(m_control, QEvent::MouseMove, p, Qt::LeftButton); }
    void Release(CPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        qm::test::SendMouse(m_control, QEvent::MouseButtonRelease, p, Qt::LeftButton, m);
    }
    std::vector<Received> Posted()
    {
        Pump();
        std::vector<Received> posted = m_owner.received;
        m_owner.received.clear();
        return posted;
    }
    Qt::CursorShape CursorOver(CPoint p)
    {
        qm::test::Hover(m_control, p);
        return m_control.GetWidget()->cursor().shape();
    }

    CPoint InImage(int dx = 0) const { return At(m_image.left + 50 + dx, m_image.top + 40); }
    CPoint InText(int dx = 0, int dy = 0) const { return At(m_text.left + 40 + dx, m_text.top + 20 + dy); }
    // Empty page: below the text tile, right of the image tile.
    CPoint Empty() const { return At(m_text.left + 20, m_text.bottom + 20); }
    CPoint Empty2() const { return At(m_text.left + 40, m_text.bottom + 30); }
    static CRect Moved(CRect r, int dx, int dy)
    {
        r.OffsetRect(dx, dy);
        return r;
    }

    CRect m_image;
    CRect m_text;
    qm::test::TempFolder m_folder{"qm-print-layout-control"};
    COPPPrintImageLayout m_layout;
    Owner m_owner;
    COCTRLPPrintImageLayout m_control;
};

TEST_F(PrintLayoutControl, MovesSnapToWholeStepsOfFive)
{
    qm::test::Click(m_control, InText());  // selects the text tile
    ASSERT_TRUE(Text()->m_selected);
    ASSERT_FALSE(Image()->m_selected);
    EXPECT_EQ(Posted(), (std::vector<Received>{{kChanged, 0, 0}}));
    Paint();
    Press(InText());
    EXPECT_EQ(m_control.GetDragMode(), COCTRLPPrintImageLayout::MoveDrag);
    MoveTo(InText(4));
    EXPECT_EQ(Text()->m_rect, m_text) << "4 units move nothing";
    MoveTo(InText(6));
    EXPECT_EQ(Text()->m_rect, Moved(m_text, 5, 0)) << "6 units move by 5";
    Release(InText(6));
    EXPECT_EQ(Text()->m_rect, Moved(m_text, 5, 0));
    EXPECT_EQ(Image()->m_rect, m_image) << "an unselected tile stays";
    EXPECT_EQ(Posted(), (std::vector<Received>{{kChanged, 0, 0}}));
}

TEST_F(PrintLayoutControl, ClicksSelectAloneAndCtrlTogglesOff)
{
    qm::test::PressKey(m_control, 'A', Qt::ControlModifier);
    ASSERT_EQ(m_layout.CountSelected(), 2);
    Paint();
    qm::test::Click(m_control, InImage());
    EXPECT_TRUE(Image()->m_selected);
    EXPECT_FALSE(Text()->m_selected) << "a click on a selected tile selects it alone";
    Paint();
    qm::test::Click(m_control, InImage(), Qt::ControlModifier);
    EXPECT_FALSE(Image()->m_selected) << "Ctrl deselects it";
    EXPECT_EQ(m_layout.CountSelected(), 0);
    qm::test::Click(m_control, InText(), Qt::ControlModifier);
    EXPECT_TRUE(Text()->m_selected);
}

TEST_F(PrintLayoutControl, RubberBandIsClippedToTheClientAreaAndSelectsWhatItMeets)
{
    Press(Empty());  // empty page right of the image tile, below the text tile
    EXPECT_EQ(m_control.GetDragMode(), COCTRLPPrintImageLayout::BandDrag);
    MoveTo(Empty2());
    MoveTo(CPoint(900, -200));  // far outside the window
    EXPECT_EQ(m_control.GetBandCorner(), CPoint(399, 0));
    Release(CPoint(900, -200));
    EXPECT_TRUE(Text()->m_selected);
    EXPECT_FALSE(Image()->m_selected);
    EXPECT_EQ(Posted(), (std::vector<Received>{{kChanged, 0, 0}}));
    // A band over both selects both.
    Paint();
    qm::test::Drag(m_control, Empty(), At(m_image.left + 10, m_image.top + 10));
    EXPECT_EQ(m_layout.CountSelected(), 2);
}

TEST_F(PrintLayoutControl, GripDragsResizeAndKeepFiveUnits)
{
    qm::test::Click(m_control, InImage());
    Paint();
    const CPoint corner = m_layout.LayoutToDevice(m_image.right, m_image.bottom);
    const CPoint grip(corner.x + 3, corner.y + 3);
    qm::test::Drag(m_control, grip, CPoint(grip.x + 20, grip.y + 20));
    const CRect grown = Image()->m_rect;
    EXPECT_EQ(grown.TopLeft(), m_image.TopLeft());
    EXPECT_GT(grown.Width(), 100);
    EXPECT_EQ(grown.Width() % 5, 0);
    Paint();
    const CPoint corner2 = m_layout.LayoutToDevice(grown.right, grown.bottom);
    qm::test::Drag(m_control, CPoint(corner2.x + 3, corner2.y + 3), CPoint(2, 2));
    EXPECT_EQ(Image()->m_rect.TopLeft(), m_image.TopLeft());
    EXPECT_GE(Image()->m_rect.Width(), 5);
    EXPECT_GE(Image()->m_rect.Height(), 5);
    EXPECT_LT(Image()->m_rect.Width(), 20);
    EXPECT_EQ(Text()->m_rect, m_text);
}

TEST_F(PrintLayoutControl, KeysActWithoutChangeNotifications)
{
    struct Case {
        UINT key;
        Qt::KeyboardModifiers modifiers;
        bool selectTextFirst;
        int tiles;
        int selected;
    } cases[] = {{'A', Qt::ControlModifier, false, 2, 2},
                 {'A', Qt::NoModifier, false, 2, 0},
                 {VK_DELETE, Qt::NoModifier, true, 1, 0},
                 {VK_BACK, Qt::NoModifier, true, 1, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_layout.LoadFromFile(File("layout_v4.pil")));
        m_control.SetLayout(&m_layout);
        Paint();
        if (c.selectTextFirst) {
            // The text tile: deleting the image tile takes its text tile along.
            qm::test::Click(m_control, InText());
            ASSERT_EQ(m_layout.CountSelected(), 1) << c.key;
        }
        Posted();
        qm::test::PressKey(m_control, c.key, c.modifiers);
        EXPECT_EQ(m_layout.m_tiles.GetSize(), c.tiles) << c.key;
        EXPECT_EQ(m_layout.CountSelected(), c.selected) << c.key;
        EXPECT_TRUE(Posted().empty()) << c.key;
    }
}

TEST_F(PrintLayoutControl, EveryReleaseAfterAPressPostsOnce)
{
    Release(InImage());
    EXPECT_TRUE(Posted().empty()) << "a release without a press posts nothing";
    qm::test::Click(m_control, Empty2());
    EXPECT_EQ(Posted(), (std::vector<Received>{{kChanged, 0, 0}}));
    Paint();
    qm::test::DoubleClick(m_control, InImage());
    EXPECT_EQ(Posted(), (std::vector<Received>{{kChanged, 0, 0}, {kChanged, 1, 0}}));
    m_control.SetNotify(0, 0);
    qm::test::Click(m_control, InImage());
    EXPECT_TRUE(Posted().empty()) << "message 0 posts nothing";
}

TEST_F(PrintLayoutControl, CursorsFollowWhatIsUnderThePointer)
{
    qm::test::Click(m_control, InImage());  // the image tile selected, the text tile not
    Paint();
    const CPoint corner = m_layout.LayoutToDevice(m_image.right, m_image.bottom);
    struct Case {
        CPoint point;
        Qt::CursorShape shape;
    } cases[] = {{CPoint(corner.x + 4, corner.y + 4), Qt::SizeFDiagCursor},
                 {InImage(), Qt::SizeAllCursor},
                 {InText(), Qt::ArrowCursor},
                 {Empty2(), Qt::CrossCursor}};
    for (const Case& c : cases)
        EXPECT_EQ(CursorOver(c.point), c.shape) << c.point.x << ", " << c.point.y;
}

TEST_F(PrintLayoutControl, SelectOnlyChoosesButNeverEdits)
{
    EXPECT_EQ(m_control.GetDrawFlags(), 0x30u);
    m_control.SetSelectOnly(TRUE);
    m_control.SetDisplayOptions(TRUE, TRUE);
    EXPECT_EQ(m_control.GetDrawFlags(), 3u) << "no grid, no 50-unit minimum";
    m_control.SetDisplayOptions(FALSE, FALSE);
    EXPECT_EQ(m_control.GetDrawFlags(), 0u);
    Paint();
    qm::test::Click(m_control, InImage());
    ASSERT_TRUE(Image()->m_selected);
    Paint();
    qm::test::Drag(m_control, InImage(), InImage(30));
    EXPECT_EQ(Image()->m_rect, m_image) << "no move";
    const CPoint corner = m_layout.LayoutToDevice(m_image.right, m_image.bottom);
    qm::test::Drag(m_control, CPoint(corner.x + 3, corner.y + 3), CPoint(corner.x + 40, corner.y + 40));
    EXPECT_EQ(Image()->m_rect, m_image) << "no resize";
    for (const CPoint p : {InImage(), InText(), Empty2(), CPoint(corner.x + 3, corner.y + 3)})
        EXPECT_EQ(CursorOver(p), Qt::ArrowCursor);
    qm::test::PressKey(m_control, 'A', Qt::ControlModifier);
    EXPECT_EQ(m_layout.CountSelected(), 2);
    qm::test::PressKey(m_control, VK_DELETE);
    EXPECT_EQ(m_layout.m_tiles.GetSize(), 0);
}

TEST_F(PrintLayoutControl, EditedLayoutIsSavedAndReadBack)
{
    qm::test::Click(m_control, InText());
    Paint();
    // One move: a drag in small steps may lose a unit at each snap.
    qm::test::Drag(m_control, InText(), InText(10, 10), Qt::LeftButton, Qt::NoModifier, 1);
    ASSERT_EQ(Text()->m_rect, Moved(m_text, 10, 10));
    const CString path = File("edited.pil");
    ASSERT_TRUE(m_layout.SaveToFile(path));
    COPPPrintImageLayout fresh;
    ASSERT_TRUE(fresh.LoadFromFile(path));
    ASSERT_EQ(fresh.m_tiles.GetSize(), 2);
    EXPECT_EQ(fresh.m_tiles[0]->m_rect, m_image);
    EXPECT_EQ(fresh.m_tiles[1]->m_rect, Moved(m_text, 10, 10));
    const auto read = qm::test::Shell("python3 " + qm::test::Quote(Script()) + " --read " +
                                      qm::test::Quote(std::string(path.GetString())));
    ASSERT_EQ(read.status, 0) << read.output;
    const CRect text = Moved(m_text, 10, 10);
    char expected[128];
    std::snprintf(expected, sizeof expected, "image %d %d %d %d\ntext %d %d %d %d\n", m_image.left, m_image.top,
                  m_image.right, m_image.bottom, text.left, text.top, text.right, text.bottom);
    EXPECT_EQ(read.output, expected);

    if (const char* docs = std::getenv("QM_CONTROLS_DOC_DIR")) {
        qm::test::PressKey(m_control, 'A', Qt::ControlModifier);
        Paint();
        Press(Empty());
        MoveTo(Empty2());
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&m_control, std::string(docs) + "/print-layout-control.png"));
        Release(Empty2());
    }
}

}  // namespace print_image_layout_control_test
