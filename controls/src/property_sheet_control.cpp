/*
 * Embeds a property sheet in a dialog at the spot marked by a placeholder control, with tabs that
 * can be hidden. Create makes the sheet a child of the placeholder, and OnInitDialog then moves it
 * up to the dialog. With tabsHidden set, FitPage spreads the active page over the whole sheet;
 * otherwise a tab change lets StretchPage extend it to the right and bottom edges.
 */
#include "controls/property_sheet_control.h"

#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/posted_messages.h"
#include "utility_ui/window_translation.h"

COCTRLPPropertySheetControl::COCTRLPPropertySheetControl(UINT selectPage) : CPropertySheet("", nullptr, selectPage)
{
    background.SetColor(GetSysColor(COLOR_BTNFACE));
    background.SetSolid();
}

COCTRLPPropertySheetControl::~COCTRLPPropertySheetControl() = default;

BOOL COCTRLPPropertySheetControl::Create(CWnd* placeholder, DWORD style, DWORD exStyle)
{
    if (!placeholder || !placeholder->GetSafeHwnd() || !(style & WS_CHILD))
        return FALSE;
    return CPropertySheet::Create(placeholder, style, exStyle);
}

// Returns at once without opening a window, as this sheet works only embedded through Create.
INT_PTR COCTRLPPropertySheetControl::DoModal()
{
    return IDCANCEL;
}

BOOL COCTRLPPropertySheetControl::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // Read before SetParent, after which GetParent would return the dialog instead.
    CWnd* placeholder = GetParent();
    CWnd* dialog = placeholder ? placeholder->GetParent() : nullptr;
    // The dialog's keyboard navigation goes into the sheet.
    ModifyStyle(0, DS_CONTROL);
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    TranslateTabs();
    if (placeholder && dialog) {
        CRect place;
        placeholder->GetWindowRect(place);
        // A child's position counts from its parent's client area, so the placeholder's screen
        // rectangle is converted for the new parent.
        dialog->ScreenToClient(place);
        SetParent(dialog);
        // Inserting the sheet right after the placeholder gives it that place in the z-order,
        // which is also the dialog's tab order.
        SetWindowPos(placeholder, place.left, place.top, place.Width(), place.Height(),
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    if (tabsHidden)
        HideTabs();
    return TRUE;
}

BOOL COCTRLPPropertySheetControl::SetActivePage(int index)
{
    if (!CPropertySheet::SetActivePage(index))
        return FALSE;
    // A page's window may first be created by this switch, so it has to be fitted afterwards.
    if (tabsHidden)
        FitPage(GetActivePage());
    return TRUE;
}

BOOL COCTRLPPropertySheetControl::SetActivePage(CPropertyPage* page)
{
    if (!page)
        return FALSE;
    return SetActivePage(GetPageIndex(page));
}

void COCTRLPPropertySheetControl::HideTabs()
{
    // Set first because FitPage does nothing without it. If the sheet has no window yet, the flag
    // makes OnInitDialog call this again.
    tabsHidden = TRUE;
    if (CTabCtrl* tabs = GetTabControl()) {
        tabs->MoveWindow(0, 0, 0, 0);
        tabs->ShowWindow(SW_HIDE);
    }
    FitPage(GetActivePage());
}

void COCTRLPPropertySheetControl::TranslateTabs()
{
    if (CTabCtrl* tabs = GetTabControl())
        OSPTranslateTabCtrl(tabs);
}

void COCTRLPPropertySheetControl::FitPage(CPropertyPage* page)
{
    if (!tabsHidden || !page || !page->GetSafeHwnd() || !GetSafeHwnd())
        return;
    CRect sheet, placed;
    GetClientRect(sheet);
    page->GetWindowRect(placed);
    ScreenToClient(placed);
    // Moving only on a difference spares the page needless size messages.
    if (placed != sheet)
        page->MoveWindow(sheet);
}

void COCTRLPPropertySheetControl::StretchPage(CPropertyPage* page)
{
    if (!page || !page->GetSafeHwnd() || !GetSafeHwnd())
        return;
    CRect sheet, placed;
    GetClientRect(sheet);
    page->GetWindowRect(placed);
    ScreenToClient(placed);
    // Keeps the top left corner, which lies below the tabs: a page at (4,24) in a 400 by 300 sheet
    // becomes 396 by 276.
    if (placed != sheet)
        page->MoveWindow(placed.left, placed.top, sheet.right - placed.left, sheet.bottom - placed.top);
}

// Swallows Ctrl+Tab, with or without Shift, which would otherwise switch pages. A negative
// GetKeyState means the key is down.
BOOL COCTRLPPropertySheetControl::PreTranslateMessage(MSG* msg)
{
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
        msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0)
        return TRUE;
    return CPropertySheet::PreTranslateMessage(msg);
}

BOOL COCTRLPPropertySheetControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const BOOL handled = CPropertySheet::OnNotify(wParam, lParam, result);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->code != TCN_SELCHANGE)
        return handled;
    // Returning TRUE below ends the processing, so the default handling that an unhandled
    // notification would still get is done here.
    if (!handled) {
        const LRESULT answer = DefWindowProc(WM_NOTIFY, wParam, lParam);
        if (result)
            *result = answer;
    }
    StretchPage(GetActivePage());
    return TRUE;
}

BOOL COCTRLPPropertySheetControl::OnEraseBkgnd(CDC* dc)
{
    // With the tabs hidden the page covers the sheet, so skipping the erase avoids flicker.
    if (background.DrawClient(this, dc) || tabsHidden)
        return TRUE;
    return CPropertySheet::OnEraseBkgnd(dc);
}

void COCTRLPPropertySheetControl::OnSize(UINT type, int cx, int cy)
{
    // An all-zero size is kept from the base class.
    if (type || cx || cy)
        CPropertySheet::OnSize(type, cx, cy);
    if (tabsHidden)
        FitPage(GetActivePage());
}
