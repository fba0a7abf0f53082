/*
 * Drives a layout view with synthetic mouse and keyboard input and checks what it posts to its
 * parent window and what it does to the layout and the image tracker behind it. The fixture builds
 * a parent, a view, six tiles and five images, registers the notification messages, then empties
 * the parent's list so that a test sees its own messages alone. Notifications arrive through the
 * event queue, so a test acts, calls Pump and then compares the list, while layout and tracker can
 * be read at once. Later tests build their own windows: one renders a full series to a picture
 * file, another checks how a dialog and the view share keys.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd_class.h"
#include "layouts/layout.h"
#include "layouts/layout_image_tracker.h"
#include "layouts/layout_organizer.h"
#include "layouts/layout_view.h"
#include "testsupport/counting_dialog.h"
#include "testsupport/mouse_events.h"
#include "utility_ui/tool_tip_ctrl.h"

namespace layout_view_test {
namespace {

// These values must be distinct and stay below WM_USER + 0x40, or Owner will not record them.
constexpr UINT kSelectionChanged = WM_USER + 1;
constexpr UINT kSelectionCleared = WM_USER + 2;
constexpr UINT kDrop = WM_USER + 3;
constexpr UINT kDragQuery = WM_USER + 4;
constexpr UINT kExternalDrop = WM_USER + 5;
constexpr UINT kRightClick = WM_USER + 6;
constexpr UINT kTileDoubleClick = WM_USER + 7;
constexpr UINT kImageDoubleClick = WM_USER + 8;
constexpr UINT kTextDoubleClick = WM_USER + 9;
constexpr UINT kKey = WM_USER + 10;
constexpr UINT kStackClick = WM_USER + 11;

// Compared as a whole, so an expected list of these fixes the order and number of notifications as
// well as both parameters.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// Records the view's notifications and answers the drag query.
class Owner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Paint, focus and other system messages fall outside this range and stay out of the list.
        if (message >= WM_USER && message < WM_USER + 0x40) {
            // Recorded before the drag query is answered, so a refused query shows up in the list
            // too.
            received.push_back({message, wParam, lParam});
            if (message == kDragQuery)
                return dragReply;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const Received& r : received)
            messages.push_back(r.message);
        return messages;
    }
    std::vector<Received> received;
    // The answer to the drag query: nonzero lets the drag begin, 0 refuses it. The default lets
    // drags through unless a test changes it.
    LRESULT dragReply = 1;
};

// Delivers what the view has posted. It makes several rounds because handling one event can queue
// another, and a fixed number so that it ends even if events keep coming.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Tile notifications carry the tile's address in lParam. ResolveNotifiedTile turns it back into a
// tile, or into null once that tile has left the layout.
LPARAM Of(const COLPLayoutTile* tile) { return reinterpret_cast<LPARAM>(tile); }

class LayoutViewTest : public ::testing::Test {
protected:
    // Tests count on the tile order made here: index = row * 3 + column, so index 4 is the middle
    // tile of the lower row. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(view.Create(&owner, CRect(10, 10, 330, 230), 100));
        // Tiles 1 2 3 over 4 5 6, 10 × 10 with gaps of 5; tiles 1 to 5 hold an image.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                layout.AddTile(column * 15, row * 15, 10, 10);
        // The tracker is handed plain pointers while the fixture keeps ownership in images. Index
        // 5 gets none, which gives the tests an empty tile to drop on.
        for (int i = 0; i < 5; ++i) {
            images.push_back(std::make_unique<COIPImage>());
            images.back()->Create(40, 30, 24);
            tracker.AddImage(layout.GetTileAt(i)->GetID(), FALSE, images.back().get(), FALSE, "", FALSE);
        }
        view.SetLayout(&layout);
        view.SetImageTracker(&tracker);
        // The second argument of each registration comes back as wParam. The numbers differ, so a
        // notification sent with another one's parameter fails the comparison.
        view.SetSelectionChangedNotification(kSelectionChanged, 1);
        view.SetSelectionClearedNotification(kSelectionCleared, 2);
        view.SetDropNotification(kDrop, 3);
        view.SetDragQueryNotification(kDragQuery, 4);
        view.SetExternalDropNotification(kExternalDrop, 5);
        view.SetRightClickNotification(kRightClick, 6);
        view.SetTileDoubleClickNotification(kTileDoubleClick, 7);
        view.SetImageDoubleClickNotification(kImageDoubleClick, 8);
        view.SetTextDoubleClickNotification(kTextDoubleClick, 9);
        view.SetKeyNotification(kKey, 10);
        // Creating the windows and attaching the data may queue messages. They are delivered and
        // dropped here so that each test starts from an empty list.
        Pump();
        owner.received.clear();
    }
    void TearDown() override
    {
        // The windows go while the layout, tracker and images still exist, since members are
        // destroyed only after TearDown.
        view.DestroyWindow();
        owner.DestroyWindow();
    }
    // The centre of tile i's image area on the screen of the view.
    CPoint Centre(int i)
    {
        // Read from the drawer at each call, because adding, moving or removing a tile changes the
        // areas. A point kept from before such a change may miss its tile.
        const CRect r = view.GetDrawer().GetEntryAt(i)->ImageArea;
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    CPoint TextCentre(int i)
    {
        const CRect r = view.GetDrawer().GetEntryAt(i)->TextArea;
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Empty space right of the tiles, inside the view.
    CPoint Empty()
    {
        // Index 2 ends the upper row. Its right edge lies 5 pixels from the client edge, so 3
        // pixels further is past the tiles but still 2 pixels inside the view.
        const CRect r = view.GetDrawer().GetEntryAt(2)->TileRect;
        return CPoint(r.right + 3, r.bottom + 5);
    }
    // The tracker is keyed by tile ID, not by index; this converts one to the other.
    uint64_t Id(int i) { return layout.GetTileAt(i)->GetID(); }

    Owner owner;
    COLPLayoutView view;
    COLPLayout layout;
    COLPLayoutImageTracker tracker;
    std::vector<std::unique_ptr<COIPImage>> images;
};

TEST_F(LayoutViewTest, ClassHasDoubleClicksAndTheViewFillsItsClientInsideTheMargins)
{
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(nullptr, COLPLayoutView::kClassName, &wc));
    EXPECT_EQ(wc.style, UINT(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    CRect client;
    view.GetClientRect(&client);
    // Spans from the first tile's top left to the last one's bottom right. The tiles cover 40 by
    // 25 layout units, a wider shape than the 320 by 220 view, so the width limits the scale and
    // the side margins are the ones to check.
    const CRect bounds(view.GetDrawer().GetEntryAt(0)->TileRect.TopLeft(),
                       view.GetDrawer().GetEntryAt(5)->TileRect.BottomRight());
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.right, client.right - 5);
}

TEST_F(LayoutViewTest, ClickSelectsOnceAndEmptySpaceClears)
{
    qm::test::Click(view, Centre(1));
    qm::test::Click(view, Centre(1));  // already selected: nothing posted
    Pump();
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, Of(layout.GetTileAt(1))}}));
    EXPECT_TRUE(layout.GetTileAt(1)->IsSelected());

    owner.received.clear();
    qm::test::Click(view, Empty());
    Pump();
    // Clearing posts two messages in this order: the cleared one, then a selection change whose
    // null lParam means no tile.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionCleared, 2, 0}, {kSelectionChanged, 1, 0}}));
    EXPECT_EQ(layout.GetSelectedCount(), 0);

    // With selection required a click on empty space changes and posts nothing.
    layout.SelectTileAt(0, TRUE);
    view.SetSelectionRequired(TRUE);
    // Selecting through the layout is not a user action and posts nothing. If it did, the message
    // would arrive in the Pump below and the list would not be empty.
    owner.received.clear();
    qm::test::Click(view, Empty());
    Pump();
    EXPECT_TRUE(owner.received.empty());
    EXPECT_TRUE(layout.GetTileAt(0)->IsSelected());

    // Multiple selection: every click toggles and posts null.
    view.SetMultipleSelection(TRUE);
    qm::test::Click(view, Centre(3));
    Pump();
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, 0}}));
    // Tile index 0 was still selected from the step before, so toggling index 3 on makes two.
    EXPECT_EQ(layout.GetSelectedCount(), 2);
}

TEST_F(LayoutViewTest, DraggingAnImageOntoAnotherTile)
{
    // Taken before the drag so that the image can be recognised in its new tile.
    COIPImage* moved = images[1].get();
    qm::test::Drag(view, Centre(1), Centre(4));
    Pump();
    // The query names the tile the image comes from, the drop the tile it lands on.
    EXPECT_EQ(owner.received,
              (std::vector<Received>{{kDragQuery, 4, Of(layout.GetTileAt(1))}, {kDrop, 3, Of(layout.GetTileAt(4))}}));
    EXPECT_EQ(tracker.GetItemCount(Id(1)), 0);
    // The target already held an image: the dropped one joins it, and the next check shows that it
    // is the one GetTileImage returns.
    EXPECT_EQ(tracker.GetItemCount(Id(4)), 2);
    EXPECT_EQ(tracker.GetTileImage(Id(4), TRUE), moved);
    EXPECT_EQ(view.ResolveNotifiedTile(owner.received.back().lParam), layout.GetTileAt(4));
}

TEST_F(LayoutViewTest, DragQueryAnsweredNoLeavesAClick)
{
    owner.dragReply = 0;
    qm::test::Drag(view, Centre(1), Centre(4));
    Pump();
    // A refusal does not settle the matter for the rest of the drag: the view asks again as the
    // mouse moves on, three times here, against once when the answer is yes. The release then
    // counts as a click on the tile where the button went down, not the one under the mouse.
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{kDragQuery, kDragQuery, kDragQuery, kSelectionChanged}));
    EXPECT_EQ(owner.received.back().lParam, Of(layout.GetTileAt(1)));
    EXPECT_TRUE(layout.GetTileAt(1)->IsSelected());
    EXPECT_EQ(tracker.GetItemCount(Id(1)), 1);
}

TEST_F(LayoutViewTest, DropOnEmptySpaceMakesAnExtraTileOnlyWhenAllowed)
{
    qm::test::Drag(view, Centre(0), Empty());
    Pump();
    // The query is asked before the target is known, so it is posted even though no drop follows.
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{kDragQuery}));
    EXPECT_EQ(layout.GetTileCount(), 6);
    EXPECT_EQ(tracker.GetItemCount(Id(0)), 1);

    view.SetAllowExtraTiles(TRUE);
    owner.received.clear();
    qm::test::Drag(view, Centre(0), Empty());
    Pump();
    // A drop on empty space carries null instead of the new tile, which has to be looked up in the
    // layout.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kDragQuery, 4, Of(layout.GetTileAt(0))}, {kDrop, 3, 0}}));
    ASSERT_EQ(layout.GetTileCount(), 7);
    // The extra tile is appended, so the existing indices stay valid. It is 10 units wide like the
    // others.
    COLPLayoutTile* extra = layout.GetTileAt(6);
    EXPECT_TRUE(extra->IsExtraCopy);
    EXPECT_EQ(extra->Width(), 10);
    EXPECT_EQ(tracker.GetItemCount(extra->GetID()), 1);
    EXPECT_EQ(tracker.GetItemCount(Id(0)), 0);

    // Its only image dragged onto another tile takes the extra tile away.
    owner.received.clear();
    qm::test::Drag(view, Centre(6), Centre(5));
    Pump();
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{kDragQuery, kDrop}));
    EXPECT_EQ(layout.GetTileCount(), 6);
    EXPECT_FALSE(layout.ContainsTile(extra));
    // Index 5 was the tile without an image, hence one and not two.
    EXPECT_EQ(tracker.GetItemCount(Id(5)), 1);
    EXPECT_EQ(view.ResolveNotifiedTile(owner.received[0].lParam), nullptr);  // the removed tile
}

TEST_F(LayoutViewTest, DropOnARegisteredWindowPostsItsHandle)
{
    CWnd target;
    ASSERT_TRUE(target.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(500, 50, 600, 150), nullptr, 0));
    view.RegisterDropWindow(target.GetSafeHwnd());
    // The centre of the target in screen coordinates. The drag helper takes view coordinates, so
    // it is converted first and ends up outside the view.
    CPoint inside(550, 100);
    view.ScreenToClient(&inside);
    qm::test::Drag(view, Centre(2), inside);
    Pump();
    // Here lParam is a window handle, not a tile, so it must not go through ResolveNotifiedTile.
    // The image stays in its tile, unlike in a drop on another tile.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kDragQuery, 4, Of(layout.GetTileAt(2))},
                                                      {kExternalDrop, 5, reinterpret_cast<LPARAM>(target.GetSafeHwnd())}}));
    EXPECT_EQ(tracker.GetItemCount(Id(2)), 1);
    target.DestroyWindow();
}

TEST_F(LayoutViewTest, RubberBandSelectsTheTilesWhollyInside)
{
    // In editable mode a drag that starts on empty space draws a selection band.
    view.SetEditable(TRUE);
    const CRect first = view.GetDrawer().GetEntryAt(0)->TileRect;
    // Index 4 is the middle tile of the lower row. Ending the band 2 pixels past its corner takes
    // in the first two columns and leaves the third out.
    const CRect fifth = view.GetDrawer().GetEntryAt(4)->TileRect;
    // From empty space above-left of tile 1 to inside tile 6: tiles 1, 2, 4 and 5.
    qm::test::Drag(view, CPoint(first.left - 3, first.top - 3), CPoint(fifth.right + 2, fifth.bottom + 2));
    Pump();
    // One message covers the whole band, with null because no single tile stands for the result.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, 0}}));
    std::vector<int> selected;
    for (int i = 0; i < layout.GetTileCount(); ++i)
        if (layout.GetTileAt(i)->IsSelected())
            selected.push_back(i);
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 3, 4}));

    // With Ctrl the band toggles (started away from the corner handles of selected tiles).
    layout.SelectTileAt(1, TRUE);
    qm::test::Drag(view, CPoint(first.left - 3, first.top - 3), CPoint(first.right + 2, first.bottom + 2),
                   Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(layout.GetTileAt(0)->IsSelected());
    EXPECT_TRUE(layout.GetTileAt(1)->IsSelected());
    EXPECT_EQ(layout.GetSelectedCount(), 2);
}

TEST_F(LayoutViewTest, EditingMovesResizesAndDeletes)
{
    view.SetEditable(TRUE);
    qm::test::Click(view, Centre(5));
    // Pixels per layout unit, needed to turn distances in the layout into mouse travel.
    const double scale = view.GetDrawer().GetScale();
    // Moving tile 6 left by two layout units' worth of pixels.
    qm::test::Drag(view, Centre(5), Centre(5) + CPoint(-static_cast<int>(2 * scale + 1), 0));
    EXPECT_EQ(layout.GetTileAt(5)->Rect, CRect(28, 15, 38, 25));
    // Its bottom-right corner handle stretches it.
    const CRect r = view.GetDrawer().GetEntryAt(5)->TileRect;
    // Starts one pixel inside the corner to hit the handle. The mouse travels about one unit
    // sideways but a single pixel down, so the right edge grows from 38 to 39 and the bottom stays
    // at 25.
    qm::test::Drag(view, r.BottomRight() + CPoint(-1, -1), r.BottomRight() + CPoint(static_cast<int>(scale), 0));
    EXPECT_EQ(layout.GetTileAt(5)->Rect, CRect(28, 15, 39, 25));

    // Delete removes the selection; a notification still held resolves to nothing.
    Pump();
    // The first message is the selection made by the click at the start, so it carries the address
    // of the tile about to be deleted.
    const LPARAM held = owner.received.front().lParam;
    ASSERT_EQ(view.ResolveNotifiedTile(held), layout.GetTileAt(5));
    owner.received.clear();
    view.SetFocus();
    qm::test::PressKey(view, VK_DELETE);
    Pump();
    EXPECT_EQ(layout.GetTileCount(), 5);
    EXPECT_EQ(view.ResolveNotifiedTile(held), nullptr);
    // Delete is used up by the edit and is not reported as a key as well; the owner hears only
    // that the selection is now empty.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, 0}}));

    qm::test::PressKey(view, 'A', Qt::ControlModifier);
    EXPECT_EQ(layout.GetSelectedCount(), 5);
}

TEST_F(LayoutViewTest, ArrowsHomeAndEndMoveTheSelection)
{
    // Each case starts from the selection the one before left behind, so their order matters. From
    // index 0, Right gives 1, Down adds a row of three for 4, Home jumps to 5 and Up takes off
    // three for 2.
    struct Case {
        UINT key;
        int selected;
    };
    // Down with nothing selected takes the last tile; End the first; Home the last.
    const Case cases[] = {{VK_DOWN, 5}, {VK_END, 0}, {VK_RIGHT, 1}, {VK_DOWN, 4}, {VK_HOME, 5}, {VK_UP, 2}};
    for (const Case& c : cases) {
        owner.received.clear();
        qm::test::PressKey(view, c.key);
        Pump();
        EXPECT_EQ(layout.GetFirstSelectedIndex(), c.selected) << c.key;
        // The selection change comes before the key, so an owner handling the key already finds
        // the new selection.
        EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, Of(layout.GetTileAt(c.selected))},
                                                          {kKey, 10, static_cast<LPARAM>(c.key)}}))
            << c.key;
    }
    owner.received.clear();
    qm::test::PressKey(view, VK_UP);  // nothing above: only the key is reported
    Pump();
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{kKey}));
}

TEST_F(LayoutViewTest, RightButtonDragMovesWithoutARightClick)
{
    // Moving with the right button works here without SetEditable.
    view.SetRightButtonMove(TRUE);
    qm::test::Click(view, Centre(2), Qt::NoModifier, Qt::RightButton);
    Pump();
    // A right click without movement selects the tile first and then reports the click.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, Of(layout.GetTileAt(2))},
                                                      {kRightClick, 6, Of(layout.GetTileAt(2))}}));
    owner.received.clear();
    const double scale = view.GetDrawer().GetScale();
    // Three units down, with the same extra pixel against rounding as in the editing test: the top
    // goes from 0 to 3.
    qm::test::Drag(view, Centre(2), Centre(2) + CPoint(0, static_cast<int>(3 * scale + 1)), Qt::RightButton);
    Pump();
    // Once the tile has moved, the release no longer counts as a right click.
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{kSelectionChanged}));
    EXPECT_EQ(layout.GetTileAt(2)->Rect, CRect(30, 3, 40, 13));
}

TEST_F(LayoutViewTest, DoubleClickReportsTileThenArea)
{
    qm::test::DoubleClick(view, TextCentre(3));
    qm::test::DoubleClick(view, Centre(3));
    Pump();
    const LPARAM tile = Of(layout.GetTileAt(3));
    // The first double click selects the tile, so its list opens with a selection change; the
    // second finds it selected and posts only its own two. Each pair names the tile first, then
    // the area that was hit.
    EXPECT_EQ(owner.received, (std::vector<Received>{{kSelectionChanged, 1, tile},
                                                      {kTileDoubleClick, 7, tile},
                                                      {kTextDoubleClick, 9, tile},
                                                      {kTileDoubleClick, 7, tile},
                                                      {kImageDoubleClick, 8, tile}}));
}

TEST_F(LayoutViewTest, StackedTilesShowTheUpArrowAndPostStackClicks)
{
    auto second = std::make_unique<COIPImage>();
    second->Create(10, 10, 24);
    // A second image on the same tile is what makes it a stack.
    tracker.AddImage(Id(4), FALSE, second.get(), FALSE, "", FALSE);
    // The fixture leaves this notification out, so the other tests never receive it.
    view.SetStackClickNotification(kStackClick, 11);
    view.SetFocus();
    qm::test::Hover(view, Centre(4));
    EXPECT_EQ(view.GetWidget()->cursor().shape(), Qt::UpArrowCursor);
    qm::test::Hover(view, Centre(3));
    EXPECT_EQ(view.GetWidget()->cursor().shape(), Qt::ArrowCursor);
    // The stack click comes after the ordinary selection, not in place of it.
    qm::test::Click(view, Centre(4));
    Pump();
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{kSelectionChanged, kStackClick}));
}

TEST_F(LayoutViewTest, ToolTipsShowTheCallbacksText)
{
    // The callback captures nothing and receives this record through its data pointer, so the
    // record must outlive the view's use of it.
    struct Calls {
        std::vector<COLPLayoutTile*> tiles;
    } calls;
    view.EnableToolTips(
        TRUE,
        [](void* data, COLPLayoutView*, COLPLayoutTile* tile, int, int, CString& text) -> BOOL {
            // Recorded before the null check, so that calls for empty space can be checked too.
            static_cast<Calls*>(data)->tiles.push_back(tile);
            // FALSE means there is no text to show: the view then empties the tip and hides it.
            if (!tile)
                return FALSE;
            text.Format("Tile %llu", static_cast<unsigned long long>(tile->GetID()));
            return TRUE;
        },
        &calls);
    qm::test::Hover(view, Centre(0));
    Pump();  // the enter message makes the tip window
    ASSERT_NE(view.GetToolTip(), nullptr);
    qm::test::Hover(view, Centre(1));
    EXPECT_EQ(view.GetToolTipText(), CString("Tile 2"));
    // The text is checked in the tip window as well as in the view, since the two could differ.
    tagOSPToolInfo info;
    ASSERT_TRUE(view.GetToolTip()->GetToolInfo(info, &view));
    EXPECT_EQ(info.text, CString("Tile 2"));
    EXPECT_TRUE(view.GetToolTip()->IsWindowVisible());
    qm::test::Hover(view, Empty());
    EXPECT_EQ(view.GetToolTipText(), CString(""));
    EXPECT_FALSE(view.GetToolTip()->IsWindowVisible());
    EXPECT_EQ(calls.tiles.back(), nullptr);
    // Turning tips off removes the tip window, and does so before the local record goes out of
    // scope.
    view.EnableToolTips(FALSE, nullptr, nullptr);
    EXPECT_EQ(view.GetToolTip(), nullptr);
}

// A film-like grey picture: a light tooth shape on a dark ground, varied by n.
std::unique_ptr<COIPImage> Film(int n, BOOL portrait)
{
    const DWORD width = portrait ? 60 : 90;
    const DWORD height = portrait ? 90 : 60;
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            // The coordinates are cast to int before subtracting, because DWORD would wrap round
            // left of the centre. The last part shifts the shape sideways by up to 2 pixels,
            // depending on n.
            const int dx = static_cast<int>(x) - static_cast<int>(width) / 2 + (n % 5) - 2;
            const int dy = static_cast<int>(y) - static_cast<int>(height) / 2;
            // An upright ellipse twice as tall as it is wide. Both formats have 5400 pixels, so
            // the limit is 2700: about 26 pixels to each side and 52 up and down, which runs off
            // the top and bottom.
            const bool tooth = dx * dx * 4 + dy * dy < static_cast<int>(width * height / 2);
            // The shape takes greys from 170 to 229 and the ground from 30 to 54, so they never
            // overlap and both fit a byte.
            const BYTE grey = static_cast<BYTE>(tooth ? 170 + (x * 3 + y + n * 7) % 60 : 30 + (x + y * 2) % 25);
            image->SetPixelRGB(x, y, grey, grey, grey);
        }
    // Ends in n, which gives each picture of the series its own name.
    image->SetName(("1.2.826.0.1." + std::to_string(n)).c_str());
    return image;
}

std::string ScreenshotPath(const char* name)
{
    // An unset or empty variable falls back to /tmp; the null test has to come before the first
    // character is read.
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

TEST(LayoutViewScreenshot, FullMouthSeriesAsAMount)
{
    qm::platform::ui::EnsureApplication();
    // Universal numbering: seven maxillary periapicals, four bitewings, seven mandibular ones.
    const struct {
        BOOL portrait;
        uint64_t adult;
    } films[] = {{TRUE, 0x7},        {TRUE, 0x18},        {TRUE, 0x20},       {TRUE, 0x3C0},      {TRUE, 0x400},
                 {TRUE, 0x1800},     {TRUE, 0xE000},      {FALSE, 0x60000006}, {FALSE, 0x18000018}, {FALSE, 0x181800},
                 {FALSE, 0x66000},   {TRUE, 0xE0000000},  {TRUE, 0x18000000}, {TRUE, 0x4000000},  {TRUE, 0x3C00000},
                 {TRUE, 0x200000},   {TRUE, 0x180000},    {TRUE, 0x70000}};
    COLPLayoutOrganizer organizer;
    // First the films are only described, all under one study, so that the organizer can lay out
    // the mount. The pictures are placed once the tiles exist.
    for (const auto& film : films)
        organizer.AddImage("1.2.826.0.1.9", 45000.0, "Full mouth series", film.portrait, "IO", 0, 0, film.adult, 0);
    organizer.SortByDate(FALSE);
    organizer.BuildAll(TRUE, TRUE, 4, TRUE);
    COLPLayoutOrganizerEntry* entry = organizer.FindEntry("1.2.826.0.1.9");
    ASSERT_EQ(entry->Layout.GetTileCount(), 18);
    std::vector<std::unique_ptr<COIPImage>> images;
    int n = 0;
    for (const auto& film : films) {
        if (n == 17)  // the last film leaves its tile empty
            break;
        images.push_back(Film(n, film.portrait));
        // The same teeth and orientation as in the description lead the picture to its tile; null
        // would mean that none was found.
        ASSERT_NE(entry->PlaceImage(images.back().get(), FALSE, ("Image " + std::to_string(n + 1)).c_str(), "IO",
                                    0, 0, film.adult, 0, FALSE),
                  nullptr);
        ++n;
    }
    images.push_back(Film(40, TRUE));  // a second film of the upper incisors: a stack
    entry->PlaceImage(images.back().get(), FALSE, "Image 19", "IO", 0, 0, 0x3C0, 0, FALSE);
    entry->Layout.SelectTileAt(9, TRUE);

    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 820, 360), nullptr, 0));
    COLPLayoutView view;
    ASSERT_TRUE(view.Create(&owner, CRect(0, 0, 820, 360), 100));
    view.SetLayout(&entry->Layout);
    view.SetImageTracker(&entry->Tracker);
    view.SetFramedTiles(TRUE);
    Pump();
    // The last tile is empty: its push-button face, the stacked one a badge of 2.
    EXPECT_EQ(entry->Tracker.GetItemCount(entry->Layout.GetTileAt(3)->GetID()), 2);
    EXPECT_EQ(entry->Tracker.GetItemCount(entry->Layout.GetTileAt(17)->GetID()), 0);
    // Checks that the picture could be written, not what it looks like.
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&view, ScreenshotPath("study-layout-mount.png")));
    view.DestroyWindow();
    owner.DestroyWindow();
}

// The view in a dialog with OK (the default button) and Cancel, the dialog
// also hearing of the view's keys.
class ViewDialog : public qm::test::CountingDialog {
public:
    ViewDialog()
    {
        SetTemplateCaption("Layout");
        SetTemplateStyle(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
        // A single row of tiles without an image tracker is enough, as this test is about keys.
        for (int column = 0; column < 3; ++column)
            layout.AddTile(column * 15, 0, 10, 10);
    }
    COLPLayout layout;
    COLPLayoutView view;
    CButton ok, cancel;
    std::vector<LPARAM> keys;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted and still passed on, so the dialog's normal handling is unchanged.
        if (message == kKey)
            keys.push_back(lParam);
        return CDialog::WindowProc(message, wParam, lParam);
    }

protected:
    void CreateControls() override
    {
        MoveWindow(0, 0, 400, 300);
        // A failure here leaves only this function; the test notices it because it opens the
        // dialog inside ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(view.Create(this, CRect(10, 10, 330, 200), 100));
        view.SetLayout(&layout);
        view.SetKeyNotification(kKey, 10);
        // The default button style is what makes Enter press OK.
        ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(10, 220, 80, 245), this, IDOK);
        cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(90, 220, 160, 245), this, IDCANCEL);
    }
};

// The view takes every key it is offered for its owner, yet Esc and Enter
// typed on it are the dialog's: Esc cancels, Enter presses the default
// button; the arrows still move the selection.
TEST(LayoutViewInADialog, EscCancelsAndEnterPressesTheDefaultButtonWhileTheArrowsStayTheViews)
{
    qm::platform::ui::EnsureApplication();
    const struct {
        Qt::Key key;
        int okCalls;
        int cancelCalls;
    } cases[] = {{Qt::Key_Escape, 0, 1}, {Qt::Key_Return, 1, 0}, {Qt::Key_Right, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key);
        // A new dialog for each key, since Esc and Enter close it and the counts must start from
        // zero.
        ViewDialog dialog;
        ASSERT_NO_FATAL_FAILURE(qm::test::OpenWithFocusOn(dialog, dialog.view));
        // Sent to the widget that has the focus rather than straight to the dialog, so the key
        // passes through the view on its way.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        Pump();
        EXPECT_EQ(dialog.okCalls, c.okCalls);
        EXPECT_EQ(dialog.cancelCalls, c.cancelCalls);
        // The dialog stays open only when neither button was called, which is the case for the
        // arrow key.
        EXPECT_EQ(dialog.IsWindowVisible(), c.okCalls + c.cancelCalls == 0);
        if (c.key == Qt::Key_Right) {
            // Right with nothing selected takes the first tile.
            EXPECT_EQ(dialog.layout.GetSelectedCount(), 1);
            EXPECT_EQ(dialog.keys, (std::vector<LPARAM>{VK_RIGHT}));
        }
        dialog.DestroyWindow();
    }
}

}  // namespace
}  // namespace layout_view_test
