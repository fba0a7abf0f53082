// A window's own scroll bars and scrolling of its client area.
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "platform/ui/wnd.h"
#include "scroll_action.h"
#include "wnd_internals.h"

namespace {

// Highest position the thumb can reach: the last page must still fit in the range. With 0 to 100
// and a page of 10 that is 91; a page of 0 or 1 gives 100. A page longer than the range gives the
// minimum, so the result is never below it and can serve as the upper bound of a clamp.
int Limit(const CWnd::Internals::Bar& b)
{
    // The page is unsigned; capping it first keeps the cast from turning negative.
    const int page = static_cast<int>(std::min<UINT>(b.page, 0x7FFFFFFF));
    return std::max(b.minimum, b.maximum - std::max(0, page - 1));
}

}  // namespace

int CWnd::Internals::BarThickness() const
{
    // 16 stands in while there is no widget whose style could be asked.
    return widget ? widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget) : 16;
}

// Copies the stored values of one bar to its Qt widget. The struct is the authority, so this does
// nothing for a bar not made yet.
void CWnd::Internals::SyncBar(int which)
{
    Bar& b = bars[which];
    if (!b.widget)
        return;
    // Values set by the program must not come back as signals of the user's scrolling.
    const QSignalBlocker quiet(b.widget);
    // Range before value, because Qt clips a value to the range in force when it is set.
    b.widget->setRange(b.minimum, Limit(b));
    b.widget->setPageStep(std::max(1, static_cast<int>(std::min<UINT>(b.page, 0x7FFFFFFF))));
    b.widget->setValue(b.position);
    // A range with a single position leaves nothing to scroll, so the bar is greyed even when
    // enabled.
    b.widget->setEnabled(b.enabled && b.maximum > b.minimum);
}

// Follows the window's style bits: makes a bar the first time its bit is set, hides it when the
// bit goes and keeps it for later. Needed after each change of style or size.
void CWnd::Internals::LayoutBars()
{
    if (!widget)
        return;
    const DWORD style = window->m_style;
    const int t = BarThickness();
    const bool h = style & WS_HSCROLL, v = style & WS_VSCROLL;
    for (int which : {SB_HORZ, SB_VERT}) {
        const bool shown = which == SB_HORZ ? h : v;
        Bar& b = bars[which];
        if (shown && !b.widget) {
            b.widget = new QScrollBar(which == SB_HORZ ? Qt::Horizontal : Qt::Vertical, widget);
            b.widget->setFocusPolicy(Qt::NoFocus);
            QScrollBar* bar = b.widget;
            const UINT message = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
            // As with Windows' bars the window decides where the thumb goes:
            // the action is reported and Qt's own move taken back.
            QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, which, message](int action) {
                UINT code = SB_ENDSCROLL;
                if (!qm::platform::ui::detail::ScrollCodeOf(action, code))
                    return;
                // Qt has already moved the slider but not yet its value, so the wanted position is
                // read before the move is undone. Only a drag keeps its move, as the thumb must
                // stay under the mouse.
                const int target = bar->sliderPosition();
                if (code != SB_THUMBTRACK)
                    bar->setSliderPosition(bars[which].position);
                // The message carries just 16 bits of the position; during a drag a handler gets
                // the full one from GetScrollInfo with SIF_TRACKPOS.
                window->SendMessage(message, static_cast<WPARAM>(MAKELONG(code, static_cast<WORD>(target))), 0);
            });
            QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, message] {
                const int target = bar->sliderPosition();
                // The first handler may destroy or delete the window.
                CWnd* const owner = window;
                const HWND handle = owner->GetSafeHwnd();
                const std::shared_ptr<bool> living = alive;
                owner->SendMessage(message, static_cast<WPARAM>(MAKELONG(SB_THUMBPOSITION, static_cast<WORD>(target))), 0);
                // The flag comes first, since a deleted owner cannot be asked for its handle; the
                // handle then shows a window destroyed but not deleted.
                if (*living && owner->GetSafeHwnd() == handle)
                    owner->SendMessage(message, static_cast<WPARAM>(MAKELONG(SB_ENDSCROLL, 0)), 0);
            });
            // Range, page and position may have been set before the bar existed.
            SyncBar(which);
        }
        if (!b.widget)
            continue;
        b.widget->setVisible(shown);
        if (!shown)
            continue;
        const int w = widget->width(), hgt = widget->height();
        // With both bars shown the corner stays free: in a 200 by 100 widget with thickness 16 the
        // horizontal bar is 184 wide and the vertical one 84 high.
        if (which == SB_HORZ)
            b.widget->setGeometry(0, hgt - t, std::max(0, w - (v ? t : 0)), t);
        else
            b.widget->setGeometry(w - t, 0, t, std::max(0, hgt - (h ? t : 0)));
        b.widget->raise();
    }
}

// Works without a visible bar, as the values are stored first. Returns the position after
// clamping, so 0 can mean position 0 as well as failure.
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL)
{
    if (!m_widget || !info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    auto& b = m_internals->bars[bar];
    if (info->fMask & SIF_RANGE) {
        b.minimum = info->nMin;
        b.maximum = std::max(info->nMin, info->nMax);
    }
    // Range, page and position are taken in this order because each is limited by the one before:
    // 0 to 100 with page 10 and position 95 ends at 91.
    if (info->fMask & SIF_PAGE)
        b.page = std::min<UINT>(info->nPage, static_cast<UINT>(b.maximum - b.minimum + 1));
    if (info->fMask & SIF_POS)
        b.position = info->nPos;
    // Runs even without SIF_POS, since a new range or page may leave the old position outside.
    b.position = std::clamp(b.position, b.minimum, Limit(b));
    m_internals->SyncBar(bar);
    return b.position;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    if (!m_widget || !info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    const auto& b = m_internals->bars[bar];
    // A nonzero mask argument overrides the one in the structure; fields not asked for stay
    // untouched.
    const UINT want = mask ? mask : info->fMask;
    if (want & SIF_RANGE) {
        info->nMin = b.minimum;
        info->nMax = b.maximum;
    }
    if (want & SIF_PAGE)
        info->nPage = b.page;
    if (want & SIF_POS)
        info->nPos = b.position;
    if (want & SIF_TRACKPOS)
        info->nTrackPos = b.widget ? b.widget->sliderPosition() : b.position;
    return TRUE;
}

int CWnd::SetScrollPos(int bar, int position, BOOL redraw)
{
    const int old = GetScrollPos(bar);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(bar, &info, redraw);
    return old;
}

int CWnd::GetScrollPos(int bar) const
{
    return bar == SB_HORZ || bar == SB_VERT ? m_internals->bars[bar].position : 0;
}

void CWnd::SetScrollRange(int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(bar, &info, redraw);
}

void CWnd::GetScrollRange(int bar, int* minimum, int* maximum) const
{
    // Starts zeroed, so a failed query yields 0 and 0.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, &info, SIF_RANGE);
    *minimum = info.nMin;
    *maximum = info.nMax;
}

int CWnd::GetScrollLimit(int bar) const
{
    return bar == SB_HORZ || bar == SB_VERT ? Limit(m_internals->bars[bar]) : 0;
}

BOOL CWnd::EnableScrollBar(int bar, UINT arrows)
{
    if (!m_widget)
        return FALSE;
    for (int which : {SB_HORZ, SB_VERT})
        if (bar == which || bar == SB_BOTH) {
            // Only ESB_DISABLE_BOTH disables; other values, those for a single arrow included,
            // enable the bar.
            m_internals->bars[which].enabled = arrows != ESB_DISABLE_BOTH;
            m_internals->SyncBar(which);
        }
    return TRUE;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    if (!m_widget)
        return;
    DWORD bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH)
        bits |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH)
        bits |= WS_VSCROLL;
    const DWORD old = m_style;
    m_style = show ? (m_style | bits) : (m_style & ~bits);
    // LayoutBars and GetClientRect both read m_style, so it is updated before them. The widget
    // itself keeps its size and Qt reports no resize, hence the WM_SIZE sent by hand.
    if (m_style != old) {
        m_internals->LayoutBars();
        // The client area changed size.
        CRect client;
        GetClientRect(client);
        SendMessage(WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(MAKELONG(client.Width(), client.Height())));
    }
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    // The window's own bars are plain Qt widgets with no CScrollBar behind them.
    return nullptr;
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    if (!m_widget || (dx == 0 && dy == 0))
        return;
    CRect area;
    GetClientRect(area);
    if (rect)
        area.IntersectRect(&area, rect);
    if (clip)
        area.IntersectRect(&area, clip);
    // Given a rectangle, Qt moves only the pixels and leaves child widgets where they are.
    m_widget->scroll(dx, dy, QRect(area.left, area.top, area.Width(), area.Height()));
    if (!rect) {
        // Without a rectangle the child windows move with the contents.
        for (CWnd* child : m_internals->children)
            if (QWidget* w = child->GetWidget(); w && !w->isWindow())
                w->move(w->pos() + QPoint(dx, dy));
    }
}
