/*
 * Implements an up-down control that keeps its own position and range and can show the position as
 * text in a buddy window. Clicks arrive either from two Qt buttons or, in the self-drawn form,
 * from mouse messages, and both end in Step. Step asks the parent first, then stores the position,
 * updates the buddy and reports the scroll. SetPos stores and shows a position without asking.
 */
#include "platform/ui/spin_button_ctrl.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "control_support.h"

using namespace qm::platform::ui::detail;

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* frame = new QWidget;
    const bool horizontal = (style & UDS_HORZ) != 0;
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(frame))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(frame));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(frame);
    auto* down = new QToolButton(frame);
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    // The button that adds sits on the right or on top, so the order of insertion differs between
    // the two layouts.
    if (horizontal) {
        layout->addWidget(down);
        layout->addWidget(up);
    } else {
        layout->addWidget(up);
        layout->addWidget(down);
    }
    if (!CreateOverWidget(frame, style, rect, parent, id, "msctls_updown32"))
        return FALSE;
    QObject::connect(up, &QToolButton::clicked, internals(), [this] { Step(+1); });
    QObject::connect(down, &QToolButton::clicked, internals(), [this] { Step(-1); });
    return TRUE;
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // Setting the position again pulls it into the new range: 50 becomes 10 once the range is 0 to
    // 10.
    SetPos(m_position);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos(int position)
{
    const int old = m_position;
    // The range may run backwards, such as 100 to 0, but std::clamp needs its low bound first.
    m_position = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    ShowInBuddy();
    return old;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* old = m_buddy;
    m_buddy = buddy;
    ShowInBuddy();
    return old;
}

void CSpinButtonCtrl::Step(int delta)
{
    // Up moves toward the upper end, whichever way the range runs.
    const int direction = m_upper >= m_lower ? delta : -delta;
    // In a range from 100 to 0 an Up click carries iDelta -1. The parent may alter iDelta in its
    // handler, and the step then uses the altered value.
    NMUPDOWN nm{};
    nm.iPos = m_position;
    nm.iDelta = direction;
    // The parent's handlers (here and for the buddy's change) may end the spin.
    const ControlWatch watch(this);
    // A nonzero answer refuses the step. If the control is gone, no member may be read any more.
    if (NotifyParent(this, &nm.hdr, UDN_DELTAPOS) != 0 || watch.Gone())
        return;
    const int low = std::min(m_lower, m_upper), high = std::max(m_lower, m_upper);
    int next = m_position + nm.iDelta;
    // Wrapping lands on the opposite end and drops the excess: in 0 to 10, a step of 5 from 9
    // gives 0, not 3.
    if (next > high)
        next = (GetStyle() & UDS_WRAP) ? low : high;
    else if (next < low)
        next = (GetStyle() & UDS_WRAP) ? high : low;
    // Pushing against an end without wrapping changes nothing, so neither the buddy nor the parent
    // hears of it.
    if (next == m_position)
        return;
    m_position = next;
    ShowInBuddy();
    if (!watch.Gone())
        NotifyScroll(this, !(GetStyle() & UDS_HORZ), SB_THUMBPOSITION, m_position);
}

void CSpinButtonCtrl::ShowInBuddy()
{
    if (m_buddy && (GetStyle() & UDS_SETBUDDYINT) && m_buddy->GetSafeHwnd())
        m_buddy->SetWindowText(std::to_string(m_position).c_str());
}

BOOL CSpinButtonCtrl::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(static_cast<DWORD>(cs.style), rect, parent, id);
}

BOOL CSpinButtonCtrl::CreateSelfDrawn(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::CreateEx(0, "msctls_updown32", "", style | WS_CHILD, rect, parent, id))
        return FALSE;
    m_selfDrawn = true;
    return TRUE;
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The second of two quick presses arrives as a double click; it must step too, or fast
    // clicking would lose presses.
    if (m_selfDrawn && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
        CRect client;
        GetClientRect(client);
        const int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
        if (GetStyle() & UDS_HORZ)
            Step(x >= client.Width() / 2 ? +1 : -1);
        else
            Step(y < client.Height() / 2 ? +1 : -1);
        // Step may have ended the control, so nothing of it is touched after the call.
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
