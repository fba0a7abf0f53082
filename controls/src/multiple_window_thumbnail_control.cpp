#include "controls/multiple_window_thumbnail_control.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/window_long.h"
#include "utility_ui/window_class.h"

namespace {

constexpr UINT kThumbnailControlMouseEnter = 0x2A4;
constexpr int kTipWidth = 600;

}  // namespace

COCTRLPMultipleWindowThumbnailControl::COCTRLPMultipleWindowThumbnailControl() = default;

COCTRLPMultipleWindowThumbnailControl::~COCTRLPMultipleWindowThumbnailControl()
{
    RemoveAllWindows();
    DestroyTrackingToolTip();
}

BOOL COCTRLPMultipleWindowThumbnailControl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style,
                                                   DWORD exStyle)
{
    if (GetSafeHwnd())
        return TRUE;
    if (!OWPRegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr))
        return FALSE;
    return CWnd::CreateEx(exStyle, kClassName, "", style, rect, parent, id);
}

int COCTRLPMultipleWindowThumbnailControl::OnCreate(LPCREATESTRUCT createStruct)
{
    if (COWPScrollWnd::OnCreate(createStruct) == -1)
        return -1;
    // The standard tip starts inactive; the control is its one tool and
    // gives its text on demand.
    if (toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        toolTip.Activate(FALSE);
        toolTip.SetMaxTipWidth(32767);
        toolTip.AddTool(this, LPSTR_TEXTCALLBACK, nullptr, kToolId);
    }
    return 0;
}

void COCTRLPMultipleWindowThumbnailControl::PreSubclassWindow()
{
    COWPScrollWnd::PreSubclassWindow();
    Relayout();
    Invalidate(TRUE);
}

BOOL COCTRLPMultipleWindowThumbnailControl::DestroyWindow()
{
    RemoveAllWindows();
    DestroyTrackingToolTip();
    return COWPScrollWnd::DestroyWindow();
}

void COCTRLPMultipleWindowThumbnailControl::DestroyTrackingToolTip()
{
    if (!trackingToolTip)
        return;
    trackingToolTip->DestroyWindow();
    trackingToolTip.reset();
}

void COCTRLPMultipleWindowThumbnailControl::SetOrientation(int vertical)
{
    orientation = vertical;
    Relayout();
}

void COCTRLPMultipleWindowThumbnailControl::SetGrid(int columnCount, int rowCount)
{
    columns = std::max(1, columnCount);
    rows = std::max(1, rowCount);
    Relayout();
}

void COCTRLPMultipleWindowThumbnailControl::Clear()
{
    RemoveAllWindows();
    Relayout();
}

void COCTRLPMultipleWindowThumbnailControl::RemoveAllWindows()
{
    // Taken out first: a child's destruction may reach back into the list.
    std::vector<std::unique_ptr<CWnd>> removed;
    removed.swap(windows);
    for (auto& window : removed) {
        if (window->GetSafeHwnd())
            window->DestroyWindow();
        window.reset();
    }
}

BOOL COCTRLPMultipleWindowThumbnailControl::AddWindow(CWnd* window)
{
    return InsertWindow(GetCount(), window);
}

BOOL COCTRLPMultipleWindowThumbnailControl::InsertWindow(int index, CWnd* window)
{
    if (window == nullptr || IndexOf(window) >= 0)
        return FALSE;
    const int at = std::clamp(index, 0, GetCount());
    windows.insert(windows.begin() + at, std::unique_ptr<CWnd>(window));
    Relayout();
    return TRUE;
}

int COCTRLPMultipleWindowThumbnailControl::IndexOf(const CWnd* window) const
{
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].get() == window)
            return static_cast<int>(i);
    }
    return -1;
}

CWnd* COCTRLPMultipleWindowThumbnailControl::GetWindowAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return windows[static_cast<size_t>(index)].get();
}

int COCTRLPMultipleWindowThumbnailControl::FindFirst(const Match& match) const
{
    for (size_t i = 0; i < windows.size(); ++i) {
        if (match(windows[i].get()))
            return static_cast<int>(i);
    }
    return -1;
}

int COCTRLPMultipleWindowThumbnailControl::Collect(CArray<CWnd*>& found, const Match& match) const
{
    for (const auto& window : windows) {
        if (match(window.get()))
            found.Add(window.get());
    }
    return static_cast<int>(found.GetSize());
}

namespace {

auto HasId(int id)
{
    return [id](CWnd* window) { return window->GetSafeHwnd() && window->GetDlgCtrlID() == id; };
}

auto HasUserData(LONG_PTR value)
{
    return [value](CWnd* window) {
        return window->GetSafeHwnd() && GetWindowLongPtr(window->GetSafeHwnd(), GWLP_USERDATA) == value;
    };
}

}  // namespace

void COCTRLPMultipleWindowThumbnailControl::EnsureVisibleWindow(CWnd* window, BOOL fully)
{
    EnsureVisible(IndexOf(window), fully);
}

void COCTRLPMultipleWindowThumbnailControl::EnsureVisibleById(int id, BOOL fully)
{
    EnsureVisible(FindFirst(HasId(id)), fully);
}

void COCTRLPMultipleWindowThumbnailControl::EnsureVisibleByUserData(LONG_PTR value, BOOL fully)
{
    EnsureVisible(FindFirst(HasUserData(value)), fully);
}

void COCTRLPMultipleWindowThumbnailControl::RemoveWindow(CWnd* window) { RemoveAt(IndexOf(window)); }

void COCTRLPMultipleWindowThumbnailControl::RemoveById(int id) { RemoveAt(FindFirst(HasId(id))); }

void COCTRLPMultipleWindowThumbnailControl::RemoveByUserData(LONG_PTR value)
{
    RemoveAt(FindFirst(HasUserData(value)));
}

void COCTRLPMultipleWindowThumbnailControl::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    std::unique_ptr<CWnd> removed = std::move(windows[static_cast<size_t>(index)]);
    windows.erase(windows.begin() + index);
    if (removed->GetSafeHwnd())
        removed->DestroyWindow();
    removed.reset();
    Relayout();
}

BOOL COCTRLPMultipleWindowThumbnailControl::ContainsWindow(CWnd* window) const { return IndexOf(window) >= 0; }

BOOL COCTRLPMultipleWindowThumbnailControl::ContainsId(int id) const { return FindFirst(HasId(id)) >= 0; }

BOOL COCTRLPMultipleWindowThumbnailControl::ContainsUserData(LONG_PTR value) const
{
    return FindFirst(HasUserData(value)) >= 0;
}

int COCTRLPMultipleWindowThumbnailControl::CollectById(CArray<CWnd*>& found, int id) const
{
    return Collect(found, HasId(id));
}

int COCTRLPMultipleWindowThumbnailControl::CollectByUserData(CArray<CWnd*>& found, LONG_PTR value) const
{
    return Collect(found, HasUserData(value));
}

CRect COCTRLPMultipleWindowThumbnailControl::GetCellRect(int index) const
{
    if (index < 0 || index >= GetCount() || !GetSafeHwnd())
        return CRect();
    CRect client;
    GetClientRect(client);
    const int width = client.Width() / columns, height = client.Height() / rows;
    const int column = orientation ? index % columns : index / rows;
    const int row = orientation ? index / columns : index % rows;
    return CRect(column * width, row * height, column * width + width, row * height + height);
}

void COCTRLPMultipleWindowThumbnailControl::Relayout()
{
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    // Showing or hiding a scroll bar below resizes the client area and
    // asks for a layout again; that one runs once this one is done.
    if (relayingOut) {
        relayoutAgain = true;
        return;
    }
    ++relayingOut;
    do {
        relayoutAgain = false;
        ScrollTo(0, 0);
        CRect all;
        for (int i = 0; i < GetCount(); ++i) {
            const CRect cell = GetCellRect(i);
            all.UnionRect(all, cell);
            CWnd* child = windows[static_cast<size_t>(i)].get();
            if (child->GetSafeHwnd())
                child->SetWindowPos(nullptr, cell.left, cell.top, cell.Width(), cell.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
        }
        GetClientRect(client);
        const int cellWidth = std::max(1, client.Width() / columns);
        const int cellHeight = std::max(1, client.Height() / rows);
        SetScrollSizes(all.Width(), all.Height(), cellWidth, cellHeight, cellWidth, cellHeight);
    } while (relayoutAgain);
    --relayingOut;
}

BOOL COCTRLPMultipleWindowThumbnailControl::IsCellVisible(int index, BOOL fully) const
{
    const CRect cell = GetCellRect(index);
    if (cell.IsRectEmpty())
        return FALSE;
    CRect view;
    GetClientRect(view);
    const CPoint origin = GetScrollOrigin();
    view.OffsetRect(origin);
    CRect shown;
    shown.IntersectRect(cell, view);
    return fully ? shown == cell : !shown.IsRectEmpty();
}

BOOL COCTRLPMultipleWindowThumbnailControl::IsWindowVisibleInView(CWnd* window, BOOL fully) const
{
    const int index = IndexOf(window);
    return index >= 0 && IsCellVisible(index, fully);
}

void COCTRLPMultipleWindowThumbnailControl::EnsureVisible(int index, BOOL fully)
{
    if (!GetSafeHwnd() || index < 0 || index >= GetCount() || IsCellVisible(index, fully))
        return;
    // The page steps are one cell each, so the row (or column) times the
    // step is the cell's own place.
    if (orientation)
        OnScroll(MAKEWORD(0xFF, SB_THUMBTRACK), static_cast<UINT>(index / columns * std::max(1, m_pageY)), TRUE);
    else
        OnScroll(MAKEWORD(SB_THUMBTRACK, 0xFF), static_cast<UINT>(index / rows * std::max(1, m_pageX)), TRUE);
}

BOOL COCTRLPMultipleWindowThumbnailControl::Enable(BOOL enable)
{
    EnableWindow(enable);
    for (const auto& window : windows) {
        if (window->GetSafeHwnd())
            window->EnableWindow(enable);
    }
    Invalidate(TRUE);
    return TRUE;
}

void COCTRLPMultipleWindowThumbnailControl::SetToolTipCallback(OCTRLPThumbnailToolTipCallback callback,
                                                               uintptr_t context)
{
    toolTipCallback = callback;
    toolTipContext = context;
}

void COCTRLPMultipleWindowThumbnailControl::SetToolTipMode(BOOL standard, BOOL tracking)
{
    toolTipMode = standard ? kStandardToolTip : tracking ? kTrackingToolTip : kNoToolTip;
    const bool haveTip = toolTip.GetSafeHwnd() != nullptr;
    switch (toolTipMode) {
    case kStandardToolTip:
        if (haveTip)
            toolTip.Activate(TRUE);
        mfcToolTips = TRUE;
        DestroyTrackingToolTip();
        break;
    case kTrackingToolTip:
        if (haveTip)
            toolTip.Activate(FALSE);
        mfcToolTips = FALSE;
        break;
    default:
        if (haveTip)
            toolTip.Activate(FALSE);
        mfcToolTips = FALSE;
        DestroyTrackingToolTip();
        break;
    }
}

CWnd* COCTRLPMultipleWindowThumbnailControl::ChildAtScreenPoint(CPoint screen) const
{
    for (const auto& window : windows) {
        if (!window->GetSafeHwnd())
            continue;
        CRect rect;
        window->GetWindowRect(rect);
        if (rect.PtInRect(screen))
            return window.get();
    }
    return nullptr;
}

CString COCTRLPMultipleWindowThumbnailControl::TextAt(CPoint screen, BOOL* answered)
{
    *answered = FALSE;
    CWnd* child = ChildAtScreenPoint(screen);
    if (child == nullptr || toolTipCallback == nullptr)
        return CString();
    CString text;
    if (!toolTipCallback(toolTipContext, this, child, screen.x, screen.y, &text))
        return CString();
    *answered = TRUE;
    return text;
}

void COCTRLPMultipleWindowThumbnailControl::SetTipText(const CString& text)
{
    const size_t length = std::min(text.str().size(), kTipTextSize - 1);
    std::memcpy(tipText, text.str().data(), length);
    tipText[length] = '\0';
}

BOOL COCTRLPMultipleWindowThumbnailControl::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        lastMessagePoint = CPoint(msg->pt);
        if (toolTipMode == kStandardToolTip && toolTip.GetSafeHwnd()) {
            // The control is the tip's one tool: the children's mouse
            // messages count as the control's, at the same screen point.
            MSG relayed = *msg;
            if (relayed.hwnd != m_hWnd) {
                CPoint client = CPoint(msg->pt);
                ScreenToClient(&client);
                relayed.hwnd = m_hWnd;
                relayed.lParam = MAKELONG(client.x, client.y);
            }
            toolTip.RelayEvent(&relayed);
        }
    }
    return COWPScrollWnd::PreTranslateMessage(msg);
}

BOOL COCTRLPMultipleWindowThumbnailControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr || header->code != TTN_NEEDTEXT || header->hwndFrom != toolTip.GetSafeHwnd())
        return COWPScrollWnd::OnNotify(wParam, lParam, result);
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    info->szText[0] = '\0';
    info->lpszText = nullptr;
    if (toolTipCallback == nullptr)
        return TRUE;
    BOOL answered = FALSE;
    const CString text = TextAt(lastMessagePoint, &answered);
    if (!answered)
        return TRUE;
    toolTip.SetMaxTipWidth(kTipWidth);
    SetTipText(text);
    info->lpszText = tipText;
    if (result != nullptr)
        *result = 0;
    return TRUE;
}

void COCTRLPMultipleWindowThumbnailControl::OnMouseEntered()
{
    Invalidate(FALSE);
    if (toolTipMode != kTrackingToolTip)
        return;
    if (!trackingToolTip) {
        auto tip = std::make_unique<COSPToolTipCtrl>();
        if (tip->Create(this) && tip->AddTool(this, tipText)) {
            tip->ModifyStyle(0, TTS_NOPREFIX | TTS_ALWAYSTIP);
            tip->ModifyStyleEx(0, WS_EX_TOPMOST);
            trackingToolTip = std::move(tip);
        }
    } else if (tipText[0] != '\0') {
        // An empty tip would show as a bare box.
        trackingToolTip->TrackActivate(TRUE, this);
    }
}

LRESULT COCTRLPMultipleWindowThumbnailControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kThumbnailControlMouseEnter) {
        OnMouseEntered();
        return 0;
    }
    return COWPScrollWnd::WindowProc(message, wParam, lParam);
}

void COCTRLPMultipleWindowThumbnailControl::OnMouseMove(UINT flags, CPoint point)
{
    mouseTracker.OnMouseMove(this, flags, point);
    if (trackingToolTip && point != lastMousePoint) {
        lastMousePoint = point;
        CPoint screen = point;
        ClientToScreen(&screen);
        BOOL answered = FALSE;
        const CString text = TextAt(screen, &answered);
        if (text.str() != tipText) {
            SetTipText(text);
            trackingToolTip->UpdateTipText(tipText, this);
            trackingToolTip->TrackActivate(tipText[0] != '\0', this);
        }
        OSPTrackToolTip(trackingToolTip.get(), screen.x, screen.y);
    }
    COWPScrollWnd::OnMouseMove(flags, point);
}

void COCTRLPMultipleWindowThumbnailControl::OnMouseLeave()
{
    if (trackingToolTip)
        trackingToolTip->TrackActivate(FALSE, this);
    mouseTracker.Reset();
    Invalidate(FALSE);
    COWPScrollWnd::OnMouseLeave();
}

void COCTRLPMultipleWindowThumbnailControl::OnPaint()
{
    CPaintDC dc(this);
    background.DrawClient(this, &dc);
}

BOOL COCTRLPMultipleWindowThumbnailControl::OnEraseBkgnd(CDC* dc)
{
    if (dc != nullptr)
        background.DrawClient(this, dc);
    return TRUE;
}

void COCTRLPMultipleWindowThumbnailControl::OnSize(UINT type, int cx, int cy)
{
    COWPScrollWnd::OnSize(type, cx, cy);
    Relayout();
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowThumbnailControl::OnMove(int x, int y)
{
    COWPScrollWnd::OnMove(x, y);
    Relayout();
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowThumbnailControl::OnEnable(BOOL enable)
{
    COWPScrollWnd::OnEnable(enable);
    for (const auto& window : windows) {
        if (window->GetSafeHwnd())
            window->EnableWindow(enable);
    }
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowThumbnailControl::OnShowWindow(BOOL show, UINT status)
{
    COWPScrollWnd::OnShowWindow(show, status);
    if (status != 0 && status != 6)
        Invalidate(TRUE);
}
