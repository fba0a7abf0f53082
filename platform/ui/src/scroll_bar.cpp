/*
 * Gives a QScrollBar the interface of a Windows scroll-bar control. Range, page and position live
 * in the Qt widget, but the two sides count differently: Windows' maximum includes the page, while
 * Qt's is the last position of the thumb. SetScrollInfo therefore takes page - 1 off, and
 * GetScrollInfo and GetScrollRange add it back. User actions leave through the handlers connected
 * in Create, which report a scroll code and position by NotifyScroll; outside a thumb drag the bar
 * moves only when a position is set in return.
 */
#include "platform/ui/scroll_bar.h"
#include "platform/ui/system_metrics.h"

#include <QScrollBar>

#include <algorithm>

#include "control_support.h"
#include "scroll_action.h"

using namespace qm::platform::ui::detail;

namespace {

QScrollBar* ScrollBarOf(const CWnd* w)
{
    return qobject_cast<QScrollBar*>(w->GetWidget());
}

}  // namespace

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    const bool vertical = (style & SBS_VERT) != 0;
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal);
    bar->setRange(0, 0);
    // Qt starts with a page of 10, Windows with none: a range set before any
    // page would otherwise lose its last nine positions.
    bar->setPageStep(1);
    CRect placed(rect);
    const int extent = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
    // Without an alignment flag the rectangle is used as given. With one, the bar gets the
    // system's thickness and stays at the named edge.
    if (style & (SBS_TOPALIGN | SBS_BOTTOMALIGN)) {
        // The flags mean left and right for a vertical bar.
        if (vertical && (style & SBS_RIGHTALIGN))
            placed.left = placed.right - extent;
        else if (vertical)
            placed.right = placed.left + extent;
        else if (style & SBS_BOTTOMALIGN)
            placed.top = placed.bottom - extent;
        else
            placed.bottom = placed.top + extent;
    }
    if (!CreateOverWidget(bar, style, placed, parent, id, "ScrollBar"))
        return FALSE;
    // Windows' scroll bar only reports; the parent moves the thumb. Qt has
    // already moved it, so the action's target is reported and the old
    // position put back before the parent decides.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, internals(), [this, bar, vertical](int action) {
        const int before = bar->value();
        UINT code = SB_ENDSCROLL;
        if (!ScrollCodeOf(action, code))
            return;
        const int target = bar->sliderPosition();
        // During a drag the thumb must stay under the mouse, so only the other actions are undone.
        if (code != SB_THUMBTRACK)
            bar->setSliderPosition(before);
        // Comes last because the parent's handler may destroy the bar.
        NotifyScroll(this, vertical, code, target);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, internals(), [this, bar, vertical] {
        // The first handler may end the bar.
        const ControlWatch watch(this);
        NotifyScroll(this, vertical, SB_THUMBPOSITION, bar->sliderPosition());
        if (!watch.Gone())
            NotifyScroll(this, vertical, SB_ENDSCROLL, 0);
    });
    return TRUE;
}

int CScrollBar::GetScrollPos() const
{
    QScrollBar* bar = ScrollBarOf(this);
    return bar ? bar->value() : 0;
}

int CScrollBar::SetScrollPos(int position, BOOL)
{
    QScrollBar* bar = ScrollBarOf(this);
    if (!bar)
        return 0;
    const int old = bar->value();
    bar->setValue(position);
    return old;
}

// Both pointers must be valid; without a widget they receive 0.
void CScrollBar::GetScrollRange(int* minimum, int* maximum) const
{
    QScrollBar* bar = ScrollBarOf(this);
    // Qt's maximum is the last thumb position: the range's end minus the page.
    *minimum = bar ? bar->minimum() : 0;
    *maximum = bar ? bar->maximum() + std::max(0, bar->pageStep() - 1) : 0;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL)
{
    // Only the range is marked as given, so page and position carry over, the position clamped:
    // with a page of 10, a new range of 0 to 49 ends at thumb position 40, and a bar at 60 moves
    // there.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(&info);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL)
{
    QScrollBar* bar = ScrollBarOf(this);
    if (!bar || !info)
        return FALSE;
    SCROLLINFO now{};
    // Fields the caller didn't mark keep their present values. They are read before anything
    // changes, because setRange may move the position.
    GetScrollInfo(&now, SIF_ALL);
    if (info->fMask & SIF_RANGE) {
        now.nMin = info->nMin;
        now.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        now.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        now.nPos = info->nPos;
    // Windows: the thumb runs from nMin to nMax - page + 1.
    const int page = static_cast<int>(std::min<UINT>(now.nPage, static_cast<UINT>(INT32_MAX)));
    // A range of 0 to 99 with a page of 10 ends at 90, and reading it back gives 90 + 9 = 99. A
    // page larger than the range leaves the thumb fixed at nMin.
    const int last = std::max(now.nMin, now.nMax - std::max(0, page - 1));
    // Qt's page step never goes below 1 here, so a page of 0 reads back as 1; both give the same
    // last position.
    bar->setPageStep(std::max(1, page));
    bar->setRange(now.nMin, last);
    bar->setValue(std::clamp(now.nPos, now.nMin, last));
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const
{
    QScrollBar* bar = ScrollBarOf(this);
    if (!bar || !info)
        return FALSE;
    // A mask of 0 means the caller filled in fMask instead.
    const UINT want = mask ? mask : info->fMask;
    const int page = bar->pageStep();
    if (want & SIF_RANGE) {
        info->nMin = bar->minimum();
        info->nMax = bar->maximum() + std::max(0, page - 1);
    }
    if (want & SIF_PAGE)
        info->nPage = static_cast<UINT>(page);
    if (want & SIF_POS)
        info->nPos = bar->value();
    if (want & SIF_TRACKPOS)
        info->nTrackPos = bar->sliderPosition();
    return TRUE;
}

int CScrollBar::GetScrollLimit() const
{
    QScrollBar* bar = ScrollBarOf(this);
    // Already reduced by the page, so this is the largest position that can be reached.
    return bar ? bar->maximum() : 0;
}

BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    if (!ScrollBarOf(this))
        return FALSE;
    EnableWindow(arrows != ESB_DISABLE_BOTH);
    return TRUE;
}

void CScrollBar::ShowScrollBar(BOOL show)
{
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int CScrollBar::GetTrackPos() const
{
    QScrollBar* bar = ScrollBarOf(this);
    // Ahead of GetScrollPos while an SB_THUMBTRACK is being handled: Qt has moved the slider but
    // not yet taken over its value.
    return bar ? bar->sliderPosition() : 0;
}

// Builds the control from the data of a window being created; for a child window hMenu carries the
// control's id, not a menu.
BOOL CScrollBar::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(static_cast<DWORD>(cs.style), rect, parent, id);
}
