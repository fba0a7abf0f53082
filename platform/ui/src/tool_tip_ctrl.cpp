/*
 * Shows a small popup of text near the mouse for registered tools. RelayEvent receives the mouse
 * messages, stores the index of the tool under the mouse in m_current, or -1 for none, and starts
 * the show timer. When that timer fires, ShowCurrent gets the text, sizes and shows the window,
 * starts the pop timer and notifies the tool's owner; Pop stops both timers and hides the window
 * again. Create has to succeed first, because AddTool and RelayEvent do nothing without a window
 * handle.
 */
#include "platform/ui/tool_tip_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "control_support.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/system_metrics.h"

using namespace qm::platform::ui::detail;

namespace {

constexpr int kPadding = 4;
constexpr int kBalloonPadding = 8;
constexpr int kBelowCursor = 20;

// "&&" stands for one ampersand; a single one marks the next letter.
CString WithoutPrefixes(const CString& text)
{
    std::string out;
    const std::string& in = text.str();
    for (size_t i = 0; i < in.size(); ++i) {
        // The character after an ampersand is copied and skipped in one step, so "&Save && exit"
        // becomes "Save & exit". An ampersand at the very end matches neither branch and is
        // dropped.
        if (in[i] == '&' && i + 1 < in.size()) {
            out += in[i + 1];
            ++i;
        } else if (in[i] != '&') {
            out += in[i];
        }
    }
    return CString(out);
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

bool IsMouseButtonMessage(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | style, CRect(0, 0, 0, 0),
                  parent, 0))
        return FALSE;
    // The tip never takes the focus or the mouse from the window it explains.
    GetWidget()->setAttribute(Qt::WA_ShowWithoutActivating);
    GetWidget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    GetWidget()->setFocusPolicy(Qt::NoFocus);
    // With a double-click time of 500 ms the tip appears after 500, stays for 5000 and moves on to
    // a neighbouring tool after 100.
    m_initial = static_cast<int>(GetDoubleClickTime());
    m_autopop = m_initial * 10;
    m_reshow = m_initial / 5;
    return TRUE;
}

// Registers a tool, or replaces the one already found under the same window and id. Without a
// rectangle and with id 0 the whole window is the tool: its parent, if it has one, gets the
// notifications and the window handle serves as the id.
BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT toolRect, UINT_PTR toolId)
{
    if (!m_hWnd || !window || !window->GetSafeHwnd())
        return FALSE;
    Tool tool{};
    tool.window = window->GetSafeHwnd();
    tool.wholeWindow = !toolRect && toolId == 0;
    if (tool.wholeWindow) {
        CWnd* parent = window->GetParent();
        tool.owner = parent ? parent->GetSafeHwnd() : tool.window;
        tool.id = reinterpret_cast<UINT_PTR>(tool.window);
    } else {
        tool.owner = tool.window;
        tool.id = toolId;
        // A tool with an id but no rectangle covers the client area, which FindTool measures at
        // each lookup, so it follows later resizing.
        tool.hasRect = toolRect != nullptr;
        if (toolRect)
            tool.rect = *toolRect;
    }
    // LPSTR_TEXTCALLBACK is a marker and not a readable string, so it is compared before the
    // pointer is used as text.
    tool.callback = text == LPSTR_TEXTCALLBACK;
    if (!tool.callback)
        tool.text = text ? text : "";
    // Whole-window tools are looked up by 0 although their stored id is the handle. Replacing in
    // place keeps the other indices, and so m_current, valid.
    const int existing = FindTool(tool.window, tool.wholeWindow ? UINT_PTR{0} : toolId);
    if (existing >= 0)
        m_tools[static_cast<size_t>(existing)] = tool;
    else
        m_tools.push_back(tool);
    return TRUE;
}

int CToolTipCtrl::FindTool(HWND window, UINT_PTR toolId) const
{
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const Tool& tool = m_tools[i];
        if (tool.window == window && (tool.wholeWindow ? toolId == 0 : tool.id == toolId))
            return static_cast<int>(i);
    }
    return -1;
}

// The point is in client coordinates of the window. Where tools overlap, the one earliest in
// m_tools wins.
int CToolTipCtrl::FindTool(HWND window, CPoint client) const
{
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const Tool& tool = m_tools[i];
        if (tool.window != window)
            continue;
        CRect area = tool.rect;
        if (!tool.hasRect) {
            CWnd* w = CWnd::FromHandle(window);
            if (!w)
                continue;
            w->GetClientRect(area);
        }
        if (area.PtInRect(client))
            return static_cast<int>(i);
    }
    return -1;
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId)
{
    if (!window)
        return;
    const int index = FindTool(window->GetSafeHwnd(), toolId);
    if (index < 0)
        return;
    // Pop comes before the erase because it reads the current entry to notify its owner.
    if (index == m_current) {
        Pop();
        m_current = -1;
    } else if (index < m_current) {
        // Erasing shifts later entries down: with tool 3 current, deleting tool 1 makes it tool 2.
        --m_current;
    }
    m_tools.erase(m_tools.begin() + index);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR toolId)
{
    if (!window)
        return;
    const int index = FindTool(window->GetSafeHwnd(), toolId);
    if (index < 0)
        return;
    Tool& tool = m_tools[static_cast<size_t>(index)];
    tool.callback = text == LPSTR_TEXTCALLBACK;
    tool.text = tool.callback || !text ? "" : text;
    // Showing again measures the new text and restarts the pop timer; an empty text hides the tip.
    if (m_shown && index == m_current)
        ShowCurrent();
}

void CToolTipCtrl::RelayEvent(const MSG* msg)
{
    if (!msg || !m_hWnd)
        return;
    if (msg->message == WM_MOUSEMOVE) {
        // The coordinates are signed 16-bit values, so 0xFFFF has to become -1 for a mouse left of
        // or above the client area.
        const CPoint client(static_cast<SHORT>(LOWORD(msg->lParam)), static_cast<SHORT>(HIWORD(msg->lParam)));
        CPoint screen = client;
        if (CWnd* w = CWnd::FromHandle(msg->hwnd))
            w->ClientToScreen(&screen);
        // Stored even when the tool stays the same, so that the tip appears where the mouse came
        // to rest and not where it entered.
        m_lastScreen = screen;
        const int tool = FindTool(msg->hwnd, client);
        // Moving within one tool neither restarts the delay nor brings back a tip that was clicked
        // away or timed out.
        if (tool == m_current)
            return;
        // Read before Pop, which clears m_shown. Pop in turn has to run before m_current changes,
        // so that the old tool's owner gets the notification.
        const bool wasShown = m_shown;
        Pop();
        m_current = tool;
        m_clicked = false;
        if (tool >= 0 && m_active)
            SetTimer(kShowTimer, static_cast<UINT>(wasShown ? m_reshow : m_initial));
    } else if (IsMouseButtonMessage(msg->message)) {
        Pop();
        // Pop has also cancelled a pending tip; the flag then holds it back until the mouse
        // reaches a different tool or leaves this one.
        m_clicked = m_current >= 0;
    }
}

// Switching off hides the tip at once. Switching on starts no timer, so the next tip waits until
// the mouse enters a different tool.
void CToolTipCtrl::Activate(BOOL activate)
{
    m_active = activate != FALSE;
    if (!m_active)
        Pop();
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    const int old = m_maxWidth;
    m_maxWidth = width;
    return old;
}

// TTDT_AUTOMATIC derives all three delays from one value, so 1000 gives 1000, 10000 and 200, and a
// negative value returns to the double-click time. The other codes set a single delay.
void CToolTipCtrl::SetDelayTime(DWORD duration, int milliseconds)
{
    switch (duration) {
    case TTDT_AUTOMATIC:
        m_initial = milliseconds < 0 ? static_cast<int>(GetDoubleClickTime()) : milliseconds;
        m_autopop = m_initial * 10;
        m_reshow = m_initial / 5;
        break;
    case TTDT_RESHOW:
        m_reshow = milliseconds;
        break;
    case TTDT_AUTOPOP:
        m_autopop = milliseconds;
        break;
    case TTDT_INITIAL:
        m_initial = milliseconds;
        break;
    default:
        break;
    }
}

int CToolTipCtrl::GetDelayTime(DWORD duration) const
{
    switch (duration) {
    case TTDT_RESHOW:
        return m_reshow;
    case TTDT_AUTOPOP:
        return m_autopop;
    case TTDT_INITIAL:
        return m_initial;
    default:
        return m_initial;
    }
}

void CToolTipCtrl::Pop()
{
    if (!m_hWnd)
        return;
    // The timers stop even when nothing is visible, which is how a tip still waiting for its delay
    // is cancelled.
    KillTimer(kShowTimer);
    KillTimer(kPopTimer);
    if (!m_shown)
        return;
    // Cleared before the notification, so a Pop called from the owner's handler returns early.
    m_shown = false;
    ShowWindow(SW_HIDE);
    if (m_current >= 0 && m_current < static_cast<int>(m_tools.size())) {
        // A copy, because the handler may add or delete tools and so move the entries of m_tools.
        const Tool tool = m_tools[static_cast<size_t>(m_current)];
        NMHDR header{m_hWnd, tool.id, TTN_POP};
        ::SendMessage(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
    }
}

CString CToolTipCtrl::TextOf(const Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = tool.id;
    info.hdr.code = TTN_GETDISPINFO;
    info.uFlags = tool.wholeWindow ? TTF_IDISHWND : 0;
    ::SendMessage(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK)
        return CString(info.lpszText);
    // The owner may fill the buffer to its last byte, so the end is forced. An owner that answers
    // nothing leaves the zeroed buffer, which reads as an empty text.
    info.szText[sizeof info.szText - 1] = '\0';
    return CString(info.szText);
}

void CToolTipCtrl::ShowCurrent()
{
    if (!m_hWnd || m_current < 0 || m_current >= static_cast<int>(m_tools.size()) || !m_active || m_clicked)
        return;
    const Tool tool = m_tools[static_cast<size_t>(m_current)];
    CWnd* toolWindow = CWnd::FromHandle(tool.window);
    if (!toolWindow)
        return;
    // Without TTS_ALWAYSTIP a tip appears only while the tool's top-level window is the active
    // one.
    if (!(GetStyle() & TTS_ALWAYSTIP) && toolWindow->GetTopLevelParent() != CWnd::GetActiveWindow())
        return;
    // The local copy of the shared flag outlives this object, so it can be tested before the
    // member m_hWnd is read.
    const std::shared_ptr<bool> alive = internals()->alive;
    CString text = TextOf(tool);  // the owner's answer may end the tip
    if (!*alive || !m_hWnd)
        return;
    if (!(GetStyle() & TTS_NOPREFIX))
        text = WithoutPrefixes(text);
    if (text.IsEmpty()) {
        Pop();
        return;
    }
    const QFontMetrics metrics(QToolTip::font());
    const int padding = (GetStyle() & TTS_BALLOON) ? kBalloonPadding : kPadding;
    // The maximum includes the padding: 200 with a balloon leaves 184 for the text. Zero or less
    // means practically no limit, so only line breaks in the text start new lines.
    const int wrapWidth = m_maxWidth > 0 ? std::max(1, m_maxWidth - 2 * padding) : 1 << 20;
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, ToQt(text));
    const int width = bounds.width() + 2 * padding;
    const int height = bounds.height() + 2 * padding;
    m_shownText = text;
    m_shown = true;
    SetWindowPos(nullptr, m_lastScreen.x, m_lastScreen.y + kBelowCursor, width, height,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate();
    KillTimer(kPopTimer);
    // With a delay of zero or less the tip stays until something else calls Pop.
    if (m_autopop > 0)
        SetTimer(kPopTimer, static_cast<UINT>(m_autopop));
    NMHDR header{m_hWnd, tool.id, TTN_SHOW};
    ::SendMessage(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
}

void CToolTipCtrl::OnTimer(UINT_PTR id)
{
    if (id == kShowTimer) {
        // Timers repeat until killed, and the tip is to be shown once for each delay. Pop kills
        // its own timer.
        KillTimer(kShowTimer);
        ShowCurrent();
    } else if (id == kPopTimer) {
        Pop();
    } else {
        CWnd::OnTimer(id);
    }
}

BOOL CToolTipCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as done, since OnPaint fills the whole area itself.
    return TRUE;
}

void CToolTipCtrl::OnPaint()
{
    QWidget* widget = GetWidget();
    if (!widget || !IsInPaint())
        return;
    QPainter painter(widget);
    const QRect area = widget->rect();
    const QColor background = ToQColor(GetSysColor(COLOR_INFOBK));
    const QColor ink = ToQColor(GetSysColor(COLOR_INFOTEXT));
    const bool balloon = (GetStyle() & TTS_BALLOON) != 0;
    if (balloon) {
        // Corners outside the balloon show the desktop's colour.
        painter.fillRect(area, ToQColor(GetSysColor(COLOR_WINDOW)));
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath body;
        // The half-pixel inset centres the one-pixel outline on the pixels, which keeps it sharp
        // and inside the widget.
        body.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(body, background);
        painter.setPen(ink);
        painter.drawPath(body);
    } else {
        painter.fillRect(area, background);
        painter.setPen(ink);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both
        // are reduced by one.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    const int padding = balloon ? kBalloonPadding : kPadding;
    painter.setFont(QToolTip::font());
    painter.setPen(ink);
    // Font, padding and wrap flags have to match those ShowCurrent measured with, or the text
    // would no longer fit the window.
    painter.drawText(area.adjusted(padding, padding, -padding, -padding), Qt::TextWordWrap | Qt::AlignLeft,
                     ToQt(m_shownText));
}
