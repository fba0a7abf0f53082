/*
 * Checks owner-drawn menu items and the colour dialog by driving real Qt widgets. The owner window
 * answers the measure and draw messages and keeps a copy of each request, while a zero-delay timer
 * clicks inside the open popup. Results are judged both from those copies and from pixels grabbed
 * off the popup. The colour dialog is steered by a hook that runs during DoModal.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <vector>

#include "platform/ui/color_dialog.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/menu.h"
#include "platform/ui/owner_draw_items.h"
#include "platform/ui/system_metrics.h"
#include "ui_test_support.h"

namespace menu_owner_draw_test {

constexpr UINT ID_SWATCH = 41001;
constexpr UINT ID_PLAIN = 41002;
// An opaque value passed where a string pointer would go. It comes back as itemData and must not
// be read as text.
constexpr ULONG_PTR kSwatchData = 0x5A5A;

// An owner that measures its owner-drawn items 120 x 30 and paints them
// red while selected, green otherwise, keeping what it was asked.
class SwatchOwner : public CWnd {
public:
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_MEASUREITEM) {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Copied before the size is filled in, so the record holds the request as it arrived.
            measured.push_back(*item);
            item->itemWidth = 120;
            item->itemHeight = 30;
            // TRUE marks the message as handled, so the base class does not see it.
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(*item);
            CDC* dc = CDC::FromHandle(item->hDC);
            CBrush brush((item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 255, 0));
            dc->FillRect(&item->rcItem, &brush);
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

void MouseOnMenu(QMenu* menu, QEvent::Type type, QPoint at)
{
    const QPoint global = menu->mapToGlobal(at);
    // Qt reports the button that changed and, separately, the buttons held after the event. A
    // press therefore has left in both, a release only in the first, and a move in neither.
    QMouseEvent event(type, QPointF(at), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &event);
}

class OwnerDrawnMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    }
    // The hook captures a test's locals by reference, so it must not outlive that test.
    void TearDown() override { qm::platform::ui::SetColorDialogHook(nullptr); }
    SwatchOwner owner;
};

TEST_F(OwnerDrawnMenuTest, OwnerMeasuresAndPaintsTheItemAndAClickChoosesIt)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_PLAIN, "Plain"));
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, ID_SWATCH, reinterpret_cast<LPCTSTR>(kSwatchData)));

    QRect itemRect;
    QImage before, hovered;
    // Must be queued before TrackPopupMenu, which blocks until the popup closes. The timer fires
    // in the event loop that runs meanwhile.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        QAction* swatch = popup->actions().value(1);
        itemRect = popup->actionGeometry(swatch);
        // Grabbed before any mouse move, while the swatch is not selected and is painted green.
        before = popup->grab().toImage();
        const QPoint centre = itemRect.center();
        // The moves run from 8 pixels left of the centre to 1 pixel left, which stays inside an
        // item at least 120 wide, and leave the swatch selected.
        for (int i = 0; i < 8; ++i)
            MouseOnMenu(popup, QEvent::MouseMove, centre + QPoint(i - 8, 0));
        popup->repaint();
        hovered = popup->grab().toImage();
        MouseOnMenu(popup, QEvent::MouseButtonPress, centre);
        MouseOnMenu(popup, QEvent::MouseButtonRelease, centre);
    });
    const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, &owner);

    EXPECT_EQ(static_cast<UINT>(chosen), ID_SWATCH);
    ASSERT_FALSE(owner.measured.empty());
    EXPECT_EQ(owner.measured.front().CtlType, ODT_MENU);
    EXPECT_EQ(owner.measured.front().itemID, ID_SWATCH);
    EXPECT_EQ(owner.measured.front().itemData, kSwatchData);
    ASSERT_FALSE(owner.drawn.empty());
    EXPECT_EQ(owner.drawn.front().CtlType, ODT_MENU);
    EXPECT_EQ(owner.drawn.front().itemData, kSwatchData);
    EXPECT_EQ(owner.drawn.front().rcItem.bottom - owner.drawn.front().rcItem.top, 30);
    EXPECT_EQ(itemRect.height(), 30);
    // The height is exact, but the width is only a minimum because the popup may stretch its
    // items.
    EXPECT_GE(itemRect.width(), 120);
    const QPoint probe = itemRect.topLeft() + QPoint(5, 15);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(hovered.isNull());
    // The grabbed image is in device pixels while the geometry is in logical ones. At a ratio of
    // 2, an offset of (5, 15) becomes (10, 30).
    const qreal ratio = before.devicePixelRatio();
    EXPECT_EQ(before.pixelColor(probe * ratio), QColor(0, 255, 0));
    EXPECT_EQ(hovered.pixelColor(probe * ratio), QColor(255, 0, 0));
}

TEST_F(OwnerDrawnMenuTest, DisabledOwnerDrawnItemIsReportedGrayedAndCannotBeChosen)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, ID_SWATCH, reinterpret_cast<LPCTSTR>(kSwatchData)));
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        const QPoint centre = popup->actionGeometry(popup->actions().value(0)).center();
        // Grabbing renders the popup, so the owner has been asked to draw the item before the
        // click.
        popup->grab();
        MouseOnMenu(popup, QEvent::MouseButtonPress, centre);
        MouseOnMenu(popup, QEvent::MouseButtonRelease, centre);
        // A click on a disabled item chooses nothing and may leave the popup open. Closing it lets
        // TrackPopupMenu return 0 instead of waiting on.
        if (popup->isVisible())
            popup->close();
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), 0);
    ASSERT_FALSE(owner.drawn.empty());
    EXPECT_TRUE(owner.drawn.back().itemState & ODS_GRAYED);
}

TEST_F(OwnerDrawnMenuTest, ColorDialogStartsFromTheColourAndAnswersTheChoice)
{
    QColor seen;
    qm::platform::ui::SetColorDialogHook([&](QColorDialog& dialog) {
        // Read before setCurrentColor, so it holds the colour the dialog opened with.
        seen = dialog.currentColor();
        dialog.adjustSize();
        dialog.grab().save(QString(QM_SCREENSHOT_DIR) + "/color-dialog.png");
        dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog.accept();
    });
    // The three channels differ, so swapping red and blue between RGB and QColor would fail the
    // checks.
    CColorDialog chosen(RGB(0x80, 0x40, 0x20), CC_FULLOPEN | CC_ANYCOLOR, &owner);
    EXPECT_EQ(chosen.GetColor(), RGB(0x80, 0x40, 0x20));
    EXPECT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(seen, QColor(0x80, 0x40, 0x20));
    EXPECT_EQ(chosen.GetColor(), RGB(0x12, 0x34, 0x56));

    // White is picked and then rejected, so GetColor must still give the starting colour.
    qm::platform::ui::SetColorDialogHook([](QColorDialog& dialog) {
        dialog.setCurrentColor(Qt::white);
        dialog.reject();
    });
    CColorDialog cancelled(RGB(1, 2, 3), CC_FULLOPEN, &owner);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), RGB(1, 2, 3));
}

}  // namespace menu_owner_draw_test
