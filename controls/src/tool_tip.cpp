/*
 * Shows a pop-up tip for the tool window under the mouse. RelayEvent receives the program's input
 * messages, finds the tool and hands moves to TrackMouse, which captures the mouse and posts enter
 * and leave messages to the tip's own window. WindowProc answers those with timers, Show or Hide;
 * Show lets Layout ask for text, measure, place and shape the tip, and OnPaint draws it. The
 * current tool is one static pointer shared by every tip, so RelayEvent, WindowProc and DrawTip
 * check that it belongs to them before using it.
 */
#include "controls/tool_tip.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/window_list.h"
#include "utility_ui/message_pump_monitors.h"
#include "utility_ui/window_class.h"
#include "utility_ui/window_placement.h"

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
constexpr int kBalloonGap = 20;

// Keeps the low 16 bits of each coordinate, x in the low word. Negative positions, as on a monitor
// left of the main one, become two's complement: -5 is stored as 0xFFFB, so a reader must
// sign-extend.
LPARAM PackScreen(int x, int y)
{
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
}

// Returns null on failure, which lets the font setters keep the font they already have.
std::unique_ptr<CFont> FontFrom(const LOGFONT& lf)
{
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&lf))
        return nullptr;
    return font;
}

CRect ClientRectOnScreen(CWnd* window)
{
    CRect r;
    window->GetClientRect(r);
    window->ClientToScreen(r);
    return r;
}

}  // namespace

// Points at an item owned by some tip's tool list and owns nothing itself, so it must be cleared
// before that item is deleted.
COCTRLPToolItem* COCTRLPToolTip::s_currentTool = nullptr;

// Watches the current tool's mouse moves: one outside the tool is tracked by
// the tip and never reaches the tool, as the tip's window procedure would do.
struct COCTRLPToolItem::Hook : public QObject {
    explicit Hook(COCTRLPToolItem& owner) : item(owner) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false passes the event on to the tool's widget, and returning true swallows
        // it.
        if (event->type() != QEvent::MouseMove || COCTRLPToolTip::s_currentTool == nullptr || !item.toolWindow)
            return false;
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        CRect client;
        item.toolWindow->GetClientRect(client);
        if (client.PtInRect(CPoint(p.x(), p.y())))
            return false;
        CPoint screen(p.x(), p.y());
        item.toolWindow->ClientToScreen(&screen);
        // The tool's local position has been turned into screen coordinates, which TrackMouse
        // compares with toolRect. Being outside, the move can end in a posted leave message.
        item.tip->TrackMouse(0, screen.x, screen.y);
        return true;
    }
    COCTRLPToolItem& item;
};

// Defined here because deleting the hook needs the complete Hook type, which is declared just
// above.
COCTRLPToolItem::~COCTRLPToolItem() = default;

COCTRLPToolTip::COCTRLPToolTip() : backgroundColor(GetSysColor(COLOR_INFOBK)) {}

COCTRLPToolTip::~COCTRLPToolTip()
{
    // The program-wide current tool must not outlive the tip that owns it.
    for (const auto& tool : tools) {
        RestoreProcedure(*tool);
        if (s_currentTool == tool.get())
            s_currentTool = nullptr;
    }
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COCTRLPToolTip::Create(CWnd* ownerWindow, UINT createFlags)
{
    const LPCTSTR className = "OrvaneToolTipCtrl";
    // The window class is shared by every tip, so it is registered only if an earlier one has not
    // done so.
    if (!OWPIsClassRegistered(className) &&
        !OWPRegisterClass(className, CS_VREDRAW | CS_HREDRAW | CS_OWNDC, nullptr, nullptr, nullptr, nullptr))
        return FALSE;
    if (createFlags & kTimersOff)
        timersOn = FALSE;
    if (createFlags & kShowWhileInactive)
        showWhileInactive = TRUE;
    if (!CreateEx(WS_EX_TOOLWINDOW, className, "", WS_POPUP, CRect(), ownerWindow, 0))
        return FALSE;
    owner = ownerWindow;
    // The window the tip serves while it is active: the owner's top-level window.
    mainWindow = ownerWindow ? ownerWindow->GetTopLevelParent() : nullptr;
    return CreateFonts();
}

BOOL COCTRLPToolTip::CreateFonts()
{
    LOGFONT lf{};
    // A negative height asks for character height instead of cell height. The title font reuses
    // this description and differs only in weight and underline.
    lf.lfHeight = -11;
    textFont = FontFrom(lf);
    lf.lfWeight = 700;
    lf.lfUnderline = TRUE;
    titleFont = FontFrom(lf);
    backgroundColor = GetSysColor(COLOR_INFOBK);
    return textFont && titleFont;
}

// Each item has its own heap allocation, so the returned pointer stays valid while the list grows.
// The tip owns the item, and the caller must not delete it.
COCTRLPToolItem* COCTRLPToolTip::AddTool(CWnd* toolWindow, UINT toolFlags, UINT callerValue)
{
    auto tool = std::make_unique<COCTRLPToolItem>();
    tool->toolWindow = toolWindow;
    tool->tip = this;
    tool->flags = toolFlags;
    tool->callerValue = callerValue;
    tools.push_back(std::move(tool));
    return tools.back().get();
}

// Makes its own copy from the font's description, so the caller's font can go away afterwards. If
// the description or the copy fails, the current font stays.
void COCTRLPToolTip::SetTextFont(CFont* font)
{
    LOGFONT lf{};
    if (font && font->GetLogFont(&lf))
        if (auto copy = FontFrom(lf))
            textFont = std::move(copy);
}

void COCTRLPToolTip::SetTitleFont(CFont* font)
{
    LOGFONT lf{};
    if (font && font->GetLogFont(&lf))
        if (auto copy = FontFrom(lf))
            titleFont = std::move(copy);
}

// Does nothing when a hook is already in place, so RelayEvent can call it on every move without
// stacking filters.
void COCTRLPToolTip::ReplaceProcedure(COCTRLPToolItem& tool)
{
    if (tool.hook || !tool.toolWindow || !tool.toolWindow->GetWidget())
        return;
    tool.hook = std::make_unique<COCTRLPToolItem::Hook>(tool);
    tool.toolWindow->GetWidget()->installEventFilter(tool.hook.get());
}

void COCTRLPToolTip::RestoreProcedure(COCTRLPToolItem& tool)
{
    // Deleting the filter object also takes it off the widget.
    tool.hook.reset();
}

// The first tool added whose window contains the point wins where tools overlap. Without a live
// owner window nothing is found, because positions are compared in the owner's client coordinates.
COCTRLPToolItem* COCTRLPToolTip::FindTool(CPoint screen) const
{
    if (owner == nullptr || !owner->GetSafeHwnd())
        return nullptr;
    CPoint point = screen;
    owner->ScreenToClient(&point);
    for (const auto& tool : tools) {
        if (!tool->toolWindow || !tool->toolWindow->GetSafeHwnd())
            continue;
        CRect r;
        tool->toolWindow->GetWindowRect(r);
        owner->ScreenToClient(r);
        if (!r.PtInRect(point))
            continue;
        // Over a child window of the tool: no tool.
        for (CWnd* child : tool->toolWindow->GetChildren()) {
            CRect childRect;
            child->GetWindowRect(childRect);
            // Both values here are still in screen coordinates, unlike r above. Hidden child
            // windows do not block the tool.
            if (child->IsWindowVisible() && childRect.PtInRect(screen))
                return nullptr;
        }
        return tool.get();
    }
    return nullptr;
}

// Typing or pressing a mouse button hides the tip, a mouse move drives the tracking, and other
// messages are ignored.
void COCTRLPToolTip::RelayEvent(const MSG* msg)
{
    if (msg == nullptr)
        return;
    switch (msg->message) {
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        Hide();
        return;
    case WM_MOUSEMOVE:
        break;
    default:
        return;
    }
    const CPoint point = msg->pt;
    COCTRLPToolItem* found = FindTool(point);
    // The mouse went from one tool straight to another. The old tip is hidden and its hook
    // removed, and windowUnderMouse is reset so that TrackMouse sees the new tool as freshly
    // entered.
    if (found != nullptr && s_currentTool != nullptr && s_currentTool != found) {
        COCTRLPToolItem* previous = s_currentTool;
        Hide();
        if (previous->tip != nullptr && previous->tip != this) {
            previous->tip->Hide();
            previous->tip->windowUnderMouse = nullptr;
        }
        RestoreProcedure(*previous);
        windowUnderMouse = nullptr;
    }
    // The rectangle is refreshed on each move over a tool, so it follows a window that has moved.
    // When no tool is found, the old tool stays current, which lets TrackMouse notice that the
    // mouse has left it.
    if (found != nullptr) {
        s_currentTool = found;
        toolRect = ClientRectOnScreen(found->toolWindow);
    }
    if (s_currentTool != nullptr && s_currentTool->tip == this) {
        ReplaceProcedure(*s_currentTool);
        TrackMouse(msg->wParam, point.x, point.y);
    }
}

// Hands the mouse capture back to the window that had it when the tool was entered, or releases it
// if there is none. The saved handle is cleared, so it is used once.
void COCTRLPToolTip::RestoreCapture()
{
    CWnd* previous = CWnd::FromHandle(previousCapture);
    previousCapture = nullptr;
    if (previous != nullptr)
        previous->SetCapture();
    else
        ReleaseCapture();
}

// Returns 1 while the point is inside the current tool and 0 otherwise. windowUnderMouse remembers
// the last state, so enter and leave are each posted once per crossing and not on every move.
int COCTRLPToolTip::TrackMouse(WPARAM wParam, int x, int y)
{
    COCTRLPToolItem* tool = s_currentTool;
    if (tool == nullptr || !tool->toolWindow)
        return 0;
    CWnd* toolWindow = tool->toolWindow;
    if (!toolRect.PtInRect(CPoint(x, y))) {
        if (windowUnderMouse == toolWindow) {
            windowUnderMouse = CWnd::FromHandle(WindowFromPoint(POINT{x, y}));
            RestoreCapture();
            // Posted, not sent, so showing or hiding happens after the present mouse event has
            // been dealt with.
            PostMessage(OCTRLP_TOOLTIP_LEAVE, wParam, PackScreen(x, y));
        }
        return 0;
    }
    if (windowUnderMouse != toolWindow) {
        windowUnderMouse = toolWindow;
        CWnd* capture = CWnd::GetCapture();
        // The holder of the capture must be saved before SetCapture replaces it. With the capture,
        // moves outside the tool still arrive, and without them the leave could not be noticed.
        previousCapture = capture ? capture->GetSafeHwnd() : nullptr;
        toolWindow->SetCapture();
        PostMessage(OCTRLP_TOOLTIP_ENTER, wParam, PackScreen(x, y));
    }
    return 1;
}

LRESULT COCTRLPToolTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tracking messages reach the tip's own window: the tools never see them.
    if (message == OCTRLP_TOOLTIP_ENTER || message == OCTRLP_TOOLTIP_LEAVE) {
        COCTRLPToolItem* tool = s_currentTool;
        // The message was posted earlier, and the current tool may have changed since. One that
        // now belongs to another tip, or none at all, makes the message void.
        if (tool == nullptr || tool->tip != this)
            return 0;
        if (message == OCTRLP_TOOLTIP_ENTER) {
            if (timersOn)
                SetTimer(kShowTimer, showDelay);
            else
                Show(nullptr);
            // The hook comes off once the entry is handled; the next relayed move over the tool
            // installs it again.
            RestoreProcedure(*tool);
        } else {
            Hide();
            RestoreProcedure(*tool);
            // Clearing the current tool after hiding ends this tracking round, and RelayEvent sets
            // it again on the next move over a tool.
            s_currentTool = nullptr;
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// With a null rectangle, Layout works out size, place and shape; a given rectangle is used as it
// is, with a plain rectangular region.
void COCTRLPToolTip::Show(const RECT* rect)
{
    // Window timers repeat until killed, so this makes the show timer fire once.
    KillTimer(kShowTimer);
    COCTRLPToolItem* tool = s_currentTool;
    if (tool == nullptr || !GetSafeHwnd())
        return;
    // Unless showing while inactive is allowed, the tip stays hidden when the active window is not
    // the owner's top-level window.
    if (!showWhileInactive && mainWindow != nullptr) {
        CWnd* active = CWnd::GetActiveWindow();
        if (active != mainWindow)
            return;
    }
    if (rect != nullptr) {
        tipRect = *rect;
        region = std::make_unique<CRgn>();
        region->CreateRectRgn(0, 0, tipRect.Width(), tipRect.Height());
    } else if (!Layout()) {
        Hide();
        return;
    }
    SetWindowRgn(region.get(), FALSE);
    ::SetWindowPos(GetSafeHwnd(), HWND_TOP, tipRect.left, tipRect.top, tipRect.Width(), tipRect.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The tool holds the capture while the tip is up, so moves off the tool can still be followed.
    if (tool->toolWindow && tool->toolWindow->GetSafeHwnd())
        tool->toolWindow->SetCapture();
    shown = TRUE;
    if (timersOn)
        SetTimer(kHideTimer, showDuration);
}

// Keeps the current tool, so tracking goes on. Calling it while the tip is hidden just stops the
// hide timer.
void COCTRLPToolTip::Hide()
{
    if (!GetSafeHwnd())
        return;
    KillTimer(kHideTimer);
    if (shown) {
        ShowWindow(SW_HIDE);
        shown = FALSE;
    }
}

// Fills in two rectangles: tool.tipRect is the body with the text, and the tip's own tipRect is
// the whole window, which for a balloon also covers its pointer. FALSE means that nothing is to be
// shown.
BOOL COCTRLPToolTip::Layout()
{
    COCTRLPToolItem& tool = *s_currentTool;
    bool measure = true, autoPlace = true, adjustAnchor = true;
    if (tool.flags & COCTRLPToolItem::kAskOwner) {
        _OCTRLPToolTipTextRequest request;
        request.tool = &tool;
        if (owner != nullptr)
            owner->SendMessage(OCTRLP_TOOLTIP_GETTEXT, reinterpret_cast<WPARAM>(&request), 0);
        // The owner's handler runs inside SendMessage and may itself change the current tool, in
        // which case this layout is no longer wanted.
        if (request.show == 0 || s_currentTool != &tool)
            return FALSE;
        if (request.mask & _OCTRLPToolTipTextRequest::kTitle)
            tool.title = request.title;
        if (request.mask & _OCTRLPToolTipTextRequest::kText)
            tool.text = request.text;
        if (request.mask & _OCTRLPToolTipTextRequest::kPosition) {
            // Starts with a rectangle of zero size at the requested point. The size comes from the
            // request below or from measuring.
            tool.tipRect = CRect(request.x, request.y, request.x, request.y);
            autoPlace = false;
        }
        // Must follow the position step, because right and bottom are counted from the left and
        // top set there.
        if (request.mask & _OCTRLPToolTipTextRequest::kSize) {
            tool.tipRect.right = tool.tipRect.left + request.width;
            tool.tipRect.bottom = tool.tipRect.top + request.height;
            measure = false;
        }
        if (request.mask == _OCTRLPToolTipTextRequest::kAnchor && request.keepAnchor == 0) {
            tool.anchor = CPoint(request.anchorX, request.anchorY);
            adjustAnchor = false;
        }
    }
    const bool twoPart = (tool.flags & COCTRLPToolItem::kTwoPart) != 0;
    const bool balloon = (tool.flags & COCTRLPToolItem::kBalloon) != 0;
    int width = tool.tipRect.Width(), height = tool.tipRect.Height();
    if (measure) {
        CWnd* measuring = owner && owner->GetSafeHwnd() ? owner : this;
        CClientDC dc(measuring);
        // A tool's own font comes first, then the tip's title font for two-part tips or the text
        // font for others. DrawTip chooses in the same way, so the measured size fits what is
        // drawn.
        CFont* title = tool.titleFont ? tool.titleFont : twoPart ? titleFont.get() : textFont.get();
        CFont* old = title ? dc.SelectObject(title) : nullptr;
        // A blank stands in for an empty title, so that the line still has a height.
        const CSize titleSize = dc.GetTextExtent(tool.title.IsEmpty() ? CString(" ") : tool.title);
        // The title sets the width, with a minimum: a title 40 wide gives 65 + 10 = 75, and one
        // 120 wide gives 130. The body text is wrapped to this width.
        width = std::max(static_cast<int>(titleSize.cx), 65) + 10;
        if (twoPart) {
            dc.SelectObject(tool.textFont ? tool.textFont : textFont.get());
            CRect textRect(0, 0, width, 0);
            dc.DrawText(tool.text, textRect, DT_CALCRECT | DT_WORDBREAK);
            // With a title 14 high and wrapped text 28 high this is 51, and 54 after the 3 added
            // below. A one-part tip with the same title ends at 20.
            height = titleSize.cy + textRect.Height() + 9;
        } else {
            height = titleSize.cy + 3;
        }
        height += 3;
        if (old)
            dc.SelectObject(old);
    }
    CPoint at = tool.tipRect.TopLeft();
    if (autoPlace) {
        const CRect& t = toolRect;
        if (balloon) {
            switch (tool.side) {
            case COCTRLPToolItem::kAbove:
                // Centred over the tool with a gap: for a tool from x 100 to 200 with its top at
                // 300, and a tip of 60 by 20, the corner is at 150 - 30 = 120 and 300 - 20 - 20 =
                // 260.
                at = CPoint((t.left + t.right) / 2 - width / 2, t.top - height - kBalloonGap);
                break;
            case COCTRLPToolItem::kLeft:
                at = CPoint(t.left - width - kBalloonGap, (t.top + t.bottom) / 2 - height / 2);
                break;
            case COCTRLPToolItem::kBelow:
                at = CPoint((t.left + t.right) / 2 - width / 2, t.bottom + kBalloonGap);
                break;
            default:
                at = CPoint(t.right + kBalloonGap, (t.top + t.bottom) / 2 - height / 2);
                break;
            }
        } else {
            const QPoint cursor = QCursor::pos();
            at = CPoint(cursor.x(), cursor.y() + 21);
        }
    }
    tool.tipRect = CRect(at.x, at.y, at.x + width, at.y + height);
    // Fitting can move the tip to another side, so the anchor is worked out afterwards from the
    // side really used.
    const int side = FitToScreen(tool);
    usedSide = side;
    if (adjustAnchor && balloon) {
        const CRect& t = toolRect;
        switch (side) {
        case COCTRLPToolItem::kAbove: tool.anchor = CPoint((t.left + t.right) / 2, t.top); break;
        case COCTRLPToolItem::kLeft: tool.anchor = CPoint(t.left, (t.top + t.bottom) / 2); break;
        case COCTRLPToolItem::kBelow: tool.anchor = CPoint((t.left + t.right) / 2, t.bottom); break;
        default: tool.anchor = CPoint(t.right, (t.top + t.bottom) / 2); break;
        }
    }
    tipRect = tool.tipRect;
    if (balloon) {
        // Grows the window to take in the anchor. Right and bottom edges are exclusive, hence the
        // + 1 that keeps the anchor's own pixel inside.
        tipRect.left = std::min(tipRect.left, tool.anchor.x);
        tipRect.top = std::min(tipRect.top, tool.anchor.y);
        tipRect.right = std::max(tipRect.right, tool.anchor.x + 1);
        tipRect.bottom = std::max(tipRect.bottom, tool.anchor.y + 1);
    }
    BuildRegion(tool, side);
    return TRUE;
}

// Returns the side a balloon ends up on, or 0 for a plain tip. The requested side stands unless
// fitting to the monitor has pushed the balloon over its tool.
int COCTRLPToolTip::FitToScreen(COCTRLPToolItem& tool)
{
    RECT r = tool.tipRect;
    OSPFitRectToMonitor(r, nullptr, TRUE);
    tool.tipRect = r;
    if (!(tool.flags & COCTRLPToolItem::kBalloon))
        return 0;
    CRect overlap;
    if (!overlap.IntersectRect(&tool.tipRect, &toolRect))
        return tool.side;
    CRect screen;
    OSPGetVirtualScreenRect(screen, TRUE);
    const int width = tool.tipRect.Width();
    // The right side is tried first. With the tool's right edge at 1800, a width of 100 and a
    // screen ending at 1920, 1800 + 20 + 100 is not below 1920, so the tip goes to the left.
    if (toolRect.right + kBalloonGap + width < screen.right) {
        tool.tipRect.MoveToX(toolRect.right + kBalloonGap);
        return COCTRLPToolItem::kRight;
    }
    tool.tipRect.MoveToX(toolRect.left - kBalloonGap - width);
    return COCTRLPToolItem::kLeft;
}

void COCTRLPToolTip::BuildRegion(const COCTRLPToolItem& tool, int side)
{
    region = std::make_unique<CRgn>();
    // CombineRgn needs a destination region that already exists, so this rectangle is created for
    // balloons too and is then overwritten.
    region->CreateRectRgn(0, 0, tipRect.Width(), tipRect.Height());
    if (!(tool.flags & COCTRLPToolItem::kBalloon))
        return;
    CRect body = tool.tipRect;
    // Window regions are measured from the window's own corner, so body and anchor are shifted
    // from screen coordinates.
    body.OffsetRect(-tipRect.left, -tipRect.top);
    const CPoint anchor(tool.anchor.x - tipRect.left, tool.anchor.y - tipRect.top);
    const int cx = (body.left + body.right) / 2, cy = (body.top + body.bottom) / 2;
    // The pointer is a triangle with its tip at the anchor and a base 20 wide on the body edge
    // facing the tool. On the bottom and right edges the - 1 keeps the base inside the body, so
    // the two shapes join.
    POINT triangle[3] = {anchor, {}, {}};
    switch (side) {
    case COCTRLPToolItem::kAbove:
        triangle[1] = {cx - 10, body.bottom - 1};
        triangle[2] = {cx + 10, body.bottom - 1};
        break;
    case COCTRLPToolItem::kLeft:
        triangle[1] = {body.right - 1, cy - 10};
        triangle[2] = {body.right - 1, cy + 10};
        break;
    case COCTRLPToolItem::kBelow:
        triangle[1] = {cx - 10, body.top};
        triangle[2] = {cx + 10, body.top};
        break;
    default:
        triangle[1] = {body.left, cy - 10};
        triangle[2] = {body.left, cy + 10};
        break;
    }
    CRgn rounded, pointer;
    rounded.CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, 3, 3);
    pointer.CreatePolygonRgn(triangle, 3, WINDING);
    region->CombineRgn(&rounded, &pointer, RGN_OR);
}

// Fills and frames the background even when no tool of this tip is current; the text is drawn only
// if there is one.
void COCTRLPToolTip::DrawTip(CDC* dc)
{
    COCTRLPToolItem* tool = s_currentTool;
    CRect client;
    GetClientRect(client);
    CBrush background, frame;
    background.CreateSolidBrush(backgroundColor);
    frame.CreateSolidBrush(RGB(0, 0, 0));
    if (region) {
        dc->FillRgn(region.get(), &background);
        dc->FrameRgn(region.get(), &frame, 1, 1);
    } else {
        dc->FillRect(client, &background);
    }
    if (tool == nullptr || tool->tip != this)
        return;
    dc->SetBkColor(backgroundColor);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_INFOTEXT));
    const bool twoPart = (tool->flags & COCTRLPToolItem::kTwoPart) != 0;
    CRect text = tool->tipRect;
    // Places the text in the body, not in the pointer. With the body starting at x 100 and the
    // anchor at 80, the window starts at 80, so the text area begins at 20, or 25 after the inset.
    text.OffsetRect(-tipRect.left, -tipRect.top);
    text.DeflateRect(5, 3);
    CFont* title = tool->titleFont ? tool->titleFont : twoPart ? titleFont.get() : textFont.get();
    CFont* old = title ? dc->SelectObject(title) : nullptr;
    dc->DrawText(tool->title, text, DT_NOPREFIX | DT_SINGLELINE);
    if (twoPart) {
        const int titleHeight = dc->GetTextExtent(tool->title.IsEmpty() ? CString(" ") : tool->title).cy;
        dc->SelectObject(tool->textFont ? tool->textFont : textFont.get());
        text.top += titleHeight + 6;
        dc->DrawText(tool->text, text, DT_NOPREFIX | DT_WORDBREAK);
    }
    if (old)
        dc->SelectObject(old);
}

void COCTRLPToolTip::OnPaint()
{
    CPaintDC dc(this);
    // The clip is set before the offscreen context is made from this one, so painting stays within
    // the tip's shape.
    if (region)
        dc.SelectClipRgn(region.get());
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    DrawTip(offscreen.Memory());
}

// TRUE reports the background as erased. DrawTip fills it in memory, so a separate erase would
// only cause flicker.
BOOL COCTRLPToolTip::OnEraseBkgnd(CDC*) { return TRUE; }

// Show and Hide each kill their own timer, which makes both fire once per start.
void COCTRLPToolTip::OnTimer(UINT_PTR id)
{
    if (id == kShowTimer)
        Show(nullptr);
    else if (id == kHideTimer)
        Hide();
    CWnd::OnTimer(id);
}

void COCTRLPToolTip::OnDestroy()
{
    // Hiding comes first, while the window handle is still valid. The hooks are then removed, so
    // that no tool's widget calls into a tip whose window is gone.
    Hide();
    for (const auto& tool : tools)
        RestoreProcedure(*tool);
    CWnd::OnDestroy();
}
