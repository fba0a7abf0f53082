/*
 * Implements one page of a scrollable options list: a child dialog plus a header box that is a
 * child of the list, not of the page. OnInitDialog records the page's original client size, and
 * Layout later works from that size and reports how far the page reaches. Calls to find, refresh
 * or save other pages are passed to the list, which is looked up as the parent window each time;
 * without a list they return null or FALSE.
 */
#include "controls/scrollable_options_dialog.h"

#include "controls/scrollable_options_list.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/posted_messages.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/window_translation.h"

COCTRLPScrollableOptionsDialog::COCTRLPScrollableOptionsDialog(UINT id, CWnd* parent)
    : CDialog(id, parent), templateId(static_cast<int>(id))
{
    // A page lives inside its list.
    SetTemplateStyle(WS_CHILD | DS_CONTROL);
    background.SetColor(GetSysColor(COLOR_BTNFACE));
    background.SetSolid();
}

COCTRLPScrollableOptionsDialog::~COCTRLPScrollableOptionsDialog() = default;

BOOL COCTRLPScrollableOptionsDialog::OnInitDialog()
{
    OSPTranslateWindow(this);
    // Taken before any Layout call resizes the page; later layouts measure from this size, so
    // repeated calls do not add up.
    GetClientRect(initialClientRect);
    COCTRLPScrollableOptionsList* list = GetList();
    CWnd* boxParent = list ? static_cast<CWnd*>(list) : GetParent();
    if (boxParent) {
        const int quarterInch = OSPInchesToPixels(0.25, boxParent, TRUE);
        // Created without WS_VISIBLE, so the header stays hidden until ShowWindow or OnShowWindow
        // brings it up with the page.
        headerBox.Create("", WS_CHILD, CRect(0, 0, initialClientRect.Width(), quarterInch), boxParent, 0);
    }
    headerBox.background.SetGradient(0x808080, 0xC4C4C4, 3);
    headerBox.background.SetNoClip(TRUE);
    headerBox.SetColors(0xFFFFFF, 0xFFFFFF, headerBox.thirdColor);
    headerBox.SetFontSizes(100, 80);
    // The header lies on the list, so the fill is given the list's background color; without a
    // list the page's own color stands in.
    headerBox.SetRoundedFill(TRUE, list ? list->GetBackgroundColor() : background.m_color);
    headerBox.SetMargin(1);
    // Comes after the defaults above, so that settings made here for a particular page replace
    // them.
    InitHeader(&headerBox);
    if (hideHeader && headerBox.GetSafeHwnd())
        headerBox.CWnd::ShowWindow(SW_HIDE);
    if (toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON))
        toolTip.Activate(TRUE);
    return CDialog::OnInitDialog();
}

// Enter and Escape arrive in a dialog as OK and Cancel. The CDialog handlers would end the dialog
// and so hide the page inside its list, which is why this one and OnCancel do nothing.
void COCTRLPScrollableOptionsDialog::OnOK() {}

void COCTRLPScrollableOptionsDialog::OnCancel() {}

BOOL COCTRLPScrollableOptionsDialog::PreTranslateMessage(MSG* msg)
{
    // The tooltip must see the mouse messages before the base class, which may consume them.
    if (toolTip.GetSafeHwnd())
        toolTip.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

// Ignores the offered width: the page needs its original width, so an offset of 10 and a right
// edge of 300 give 310.
int COCTRLPScrollableOptionsDialog::GetRequiredWidth(int, int leftOffset)
{
    return leftOffset + initialClientRect.right;
}

// Places the page at y and returns its right and bottom edges, even when there is no window to
// move yet. With x 10, an original width of 300 and a width of 500, centering gives left 10 + (500
// - 300 - 10) / 2 = 105 and right 405; without centering the page runs from 10 to 500.
CPoint COCTRLPScrollableOptionsDialog::Layout(int x, int y, int width, const CRect& listClient)
{
    const int designWidth = initialClientRect.Width();
    const int designHeight = initialClientRect.Height();
    int left = x;
    int right = 0;
    if (centerHorizontally && designWidth + x < width) {
        left = x + (width - designWidth - x) / 2;
        right = left + designWidth;
    } else {
        // The page never gets narrower than its original width: at x 10 with 300 needed and 280
        // offered, it ends at 310, beyond the offered width.
        right = std::max(x + designWidth, width);
    }
    // When stretching, the list's bottom edge alone decides, and the original height is not used.
    const int bottom = stretchToBottom ? listClient.bottom : y + designHeight;
    if (GetSafeHwnd())
        SetWindowPos(nullptr, left, y, right - left, bottom - y, SWP_NOZORDER | SWP_NOACTIVATE);
    return CPoint(right, bottom);
}

BOOL COCTRLPScrollableOptionsDialog::Refresh()
{
    return FALSE;
}

// Gives the window around the list, or the direct parent when the page is not in a list.
CWnd* COCTRLPScrollableOptionsDialog::GetHostWindow()
{
    if (COCTRLPScrollableOptionsList* list = GetList())
        return list->GetParent();
    return GetParent();
}

COCTRLPScrollableOptionsList* COCTRLPScrollableOptionsDialog::GetList()
{
    // The cast yields null when the parent is another kind of window, so callers must check the
    // result.
    return dynamic_cast<COCTRLPScrollableOptionsList*>(GetParent());
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsDialog::FindPage(LPCTSTR name, int64_t groupId)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->FindPage(name, groupId) : nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsDialog::FindPage(int id, int64_t groupId)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->FindPage(id, groupId) : nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsDialog::FindPage(LPCTSTR name)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->FindPage(name) : nullptr;
}

COCTRLPScrollableOptionsDialog* COCTRLPScrollableOptionsDialog::FindPage(int id)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->FindPage(id) : nullptr;
}

// Returns -1 when the page has no list or the list has no group holding it.
int64_t COCTRLPScrollableOptionsDialog::GetGroupId()
{
    COCTRLPScrollableOptionsList* list = GetList();
    COCTRLPScrollableOptionsGroup* group = list ? list->FindGroupOfPage(this) : nullptr;
    return group ? group->id : -1;
}

BOOL COCTRLPScrollableOptionsDialog::RefreshPage(LPCTSTR name)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->RefreshPage(name) : FALSE;
}

BOOL COCTRLPScrollableOptionsDialog::RefreshPage(int id)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->RefreshPage(id) : FALSE;
}

BOOL COCTRLPScrollableOptionsDialog::SavePage(LPCTSTR name, int64_t groupId)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->SavePage(name, groupId) : FALSE;
}

BOOL COCTRLPScrollableOptionsDialog::SavePage(int id, int64_t groupId)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->SavePage(id, groupId) : FALSE;
}

BOOL COCTRLPScrollableOptionsDialog::SavePage(LPCTSTR name)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->SavePage(name) : FALSE;
}

BOOL COCTRLPScrollableOptionsDialog::SavePage(int id)
{
    COCTRLPScrollableOptionsList* list = GetList();
    return list ? list->SavePage(id) : FALSE;
}

// The header is not a child of the page and would not follow it by itself. With hideHeader set it
// stays hidden whatever the command.
BOOL COCTRLPScrollableOptionsDialog::ShowWindow(int command)
{
    if (headerBox.GetSafeHwnd())
        headerBox.CWnd::ShowWindow(hideHeader ? SW_HIDE : command);
    return CDialog::ShowWindow(command);
}

// Keeps the header in step also when the page is shown or hidden without the ShowWindow above, for
// example by a call qualified with CWnd::.
void COCTRLPScrollableOptionsDialog::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (headerBox.GetSafeHwnd())
        headerBox.CWnd::ShowWindow(show && !hideHeader ? SW_SHOW : SW_HIDE);
}

void COCTRLPScrollableOptionsDialog::OnGroupShown() {}

void COCTRLPScrollableOptionsDialog::OnGroupHidden() {}

void COCTRLPScrollableOptionsDialog::ExtraHook() {}

void COCTRLPScrollableOptionsDialog::SetHideHeader(BOOL hide)
{
    // Only the flag changes; a header already on screen stays until the page is next shown or
    // hidden.
    hideHeader = hide ? TRUE : FALSE;
}

void COCTRLPScrollableOptionsDialog::SetCenterHorizontally(BOOL centre)
{
    // Takes effect at the next Layout call, as does stretchToBottom.
    centerHorizontally = centre ? TRUE : FALSE;
}

void COCTRLPScrollableOptionsDialog::SetStretchToBottom(BOOL stretch)
{
    stretchToBottom = stretch ? TRUE : FALSE;
}

void COCTRLPScrollableOptionsDialog::SetSpacing(double before, double after)
{
    spaceBefore = before;
    spaceAfter = after;
}

// Answers with an empty text, so no tip appears, and returns TRUE to mark the request as handled.
// Setting a maximum width lets a tooltip control break long texts into lines.
BOOL COCTRLPScrollableOptionsDialog::OnToolTipNeedText(UINT, NMHDR* notification, LRESULT*)
{
    toolTip.SetMaxTipWidth(600);
    if (notification) {
        auto* info = reinterpret_cast<NMTTDISPINFO*>(notification);
        info->lpszText = nullptr;
        info->szText[0] = '\0';
    }
    return TRUE;
}

// The result goes back to Windows through OnEraseBkgnd as the answer to whether the background was
// erased.
BOOL COCTRLPScrollableOptionsDialog::EraseBackground(CDC* dc)
{
    return background.DrawClient(this, dc);
}

BOOL COCTRLPScrollableOptionsDialog::OnEraseBkgnd(CDC* dc)
{
    return EraseBackground(dc);
}

BOOL COCTRLPScrollableOptionsDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Tooltip text requests are picked out before the base class sees them; everything else,
    // including a null header, takes the normal route.
    if (header && header->code == TTN_NEEDTEXT)
        return OnToolTipNeedText(static_cast<UINT>(header->idFrom), header, result);
    return CDialog::OnNotify(wParam, lParam, result);
}
