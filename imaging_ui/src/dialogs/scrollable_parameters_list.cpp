/*
 * Hosts one parameter page in a scrolling window, centred when it fits and scrollable when it does
 * not. The window has to be created first, directly or over a placeholder control with CreateAt;
 * SetContent then creates the page if needed and shows it. LayoutContent does the placing and runs
 * again after each size or move message. Painting covers only the background, since the page draws
 * itself.
 */
#include "imaging_ui/scrollable_parameters_list.h"

#include <algorithm>

#include "imaging_ui/operation_parameter_dialog_base.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"
#include "utility_ui/window_class.h"

namespace {
constexpr char kClassName[] = "OIPScrollableParametersList";
}

COIPScrollableParametersList::~COIPScrollableParametersList()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COIPScrollableParametersList::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id,
                                          DWORD style, DWORD exStyle)
{
    // A second call succeeds without doing anything, so new coordinates or styles are ignored once
    // the window exists.
    if (GetSafeHwnd())
        return TRUE;
    OWPRegisterWindowClass(kClassName, CS_OWNDC | CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr);
    return CWnd::CreateEx(exStyle, kClassName, "", style, CRect(left, top, right, bottom), parent, id);
}

BOOL COIPScrollableParametersList::CreateAt(int itemId, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    CWnd* item = parent->GetDlgItem(itemId);
    if (!item)
        return FALSE;
    CRect rect;
    // The placeholder's rectangle comes in screen coordinates and has to be turned into the
    // parent's before it can place a child.
    item->GetWindowRect(rect);
    parent->ScreenToClient(rect);
    return Create(rect.left, rect.top, rect.right, rect.bottom, parent, id, style, exStyle);
}

void COIPScrollableParametersList::PreSubclassWindow()
{
    COWPScrollWnd::PreSubclassWindow();
    // Lets Tab move on into the controls of the hosted page, and the clip style below keeps the
    // background paint off the page.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ModifyStyle(0, WS_CLIPCHILDREN);
}

COIPImageOperationParameterDialogBASE* COIPScrollableParametersList::SetContent(
    COIPImageOperationParameterDialogBASE* dialog)
{
    if (!dialog || !GetSafeHwnd())
        return nullptr;
    // Dialogs come without resource templates here, so a template id or name
    // has nothing to load: every dialog builds itself.
    if (!dialog->GetSafeHwnd() && !dialog->Create(this))
        return nullptr;
    dialog->ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    dialog->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    content = dialog;
    // Only moves the page to the origin; its size is left as Create made it, because LayoutContent
    // reads that size as the scroll range.
    dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->ShowWindow(SW_SHOW);
    LayoutContent();
    return dialog;
}

void COIPScrollableParametersList::LayoutContent()
{
    if (!GetSafeHwnd() || !content || !content->GetSafeHwnd())
        return;
    // A child's position counts from the visible corner, so the view must be scrolled back before
    // the page is placed. As a result any resize or move returns the page to its top.
    ScrollTo(0, 0, FALSE);
    CRect client;
    GetClientRect(client);
    CRect inner;
    content->GetWindowRect(inner);
    // Spare room is split evenly: a 200 wide page in a 300 wide client starts at 50. A larger page
    // starts at 0 so that scrolling can reach all of it.
    const int x = client.Width() > inner.Width() ? (client.Width() - inner.Width()) / 2 : 0;
    const int y = client.Height() > inner.Height() ? (client.Height() - inner.Height()) / 2 : 0;
    content->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ScrollTo(0, 0, FALSE);
    SetScrollSizes(inner.Width(), inner.Height());
    UpdateBars();
    Invalidate(TRUE);
}

void COIPScrollableParametersList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) ||
        !bitmap.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()))) {
        // Without a memory bitmap the background is filled directly, so the window is still
        // painted.
        dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        return;
    }
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, as it was declared later, and must not be
    // selected in it at that point.
    memory.SelectObject(old);
}

BOOL COIPScrollableParametersList::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void COIPScrollableParametersList::OnSize(UINT type, int cx, int cy)
{
    // Size messages can come before there is any content; LayoutContent then returns at once.
    COWPScrollWnd::OnSize(type, cx, cy);
    LayoutContent();
}

void COIPScrollableParametersList::OnMove(int x, int y)
{
    COWPScrollWnd::OnMove(x, y);
    LayoutContent();
}

void COIPScrollableParametersList::OnEnable(BOOL enable)
{
    COWPScrollWnd::OnEnable(enable);
    Invalidate(TRUE);
}
