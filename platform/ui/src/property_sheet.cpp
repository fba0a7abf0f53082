/*
 * Shows a row of tabs with one dialog page visible below it. Create builds the frame, the tab
 * control and the hidden pages, sizes the sheet to the largest page and activates the first one.
 * Later switches come either from code and Ctrl+Tab through SetActivePage, or from a click on a
 * tab through the notifications in DefWindowProc. Both ask the old page's OnKillActive and then
 * the new page's OnSetActive, and m_active changes only when both agree. A page's index in m_pages
 * must equal its tab's index.
 */
#include "platform/ui/property_sheet.h"

#include <QWidget>

#include <algorithm>

#include "platform/ui/async_key_state.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/win_messages.h"

CPropertyPage::CPropertyPage(UINT templateId, LPCTSTR caption)
    : CDialog(templateId, nullptr), m_tabCaption(caption ? caption : "")
{
    SetTemplateStyle(WS_CHILD | DS_CONTROL);
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // Reads the controls into the page's members; when that fails, the sheet stays on this page.
    return UpdateData(TRUE);
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// The sheet creates its pages with itself as parent, so the parent is the sheet; null for a page
// that sits elsewhere.
CPropertySheet* CPropertyPage::GetSheet() const
{
    return dynamic_cast<CPropertySheet*>(GetParent());
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_caption(caption ? caption : ""), m_parentForCreate(parent), m_firstPage(selectPage)
{
}

CPropertySheet::~CPropertySheet()
{
    // Done here because m_tabs is gone by the time the base destructor runs.
    if (GetSafeHwnd())
        DestroyWindow();
}

// Keeps the bare pointer and nothing here deletes it, so the page must outlive its use by the
// sheet. Null and repeated pages are ignored. Before Create the page is only listed; afterwards
// its tab and window are made at once.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page || GetPageIndex(page) >= 0)
        return;
    m_pages.push_back(page);
    if (GetSafeHwnd() && m_tabs.GetSafeHwnd()) {
        m_tabs.InsertItem(m_tabs.GetItemCount(), page->GetCaption());
        if (page->Create(page->GetTemplateId(), this))
            page->ShowWindow(SW_HIDE);
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_active);
}

// The client area below the tabs, or all of it while the tabs are hidden.
CRect CPropertySheet::GetPageArea() const
{
    CRect client;
    GetClientRect(client);
    if (m_tabs.GetSafeHwnd() && m_tabs.IsWindowVisible()) {
        CRect tabs;
        m_tabs.GetWindowRect(tabs);
        client.top += tabs.Height();
    }
    return client;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* next = GetPage(index);
    if (!next || !GetSafeHwnd())
        return FALSE;
    // The page is already shown, so neither OnKillActive nor OnSetActive is called again.
    if (index == m_active)
        return TRUE;
    CPropertyPage* current = GetActivePage();
    // The old page is asked first and hidden only after the new one has agreed, so any refusal
    // leaves it visible. The tab selection is put back in case it had moved.
    if (current && current->GetSafeHwnd() && !current->OnKillActive()) {
        m_tabs.SetCurSel(m_active);
        return FALSE;
    }
    if (!next->GetSafeHwnd() || !next->OnSetActive()) {
        m_tabs.SetCurSel(m_active);
        return FALSE;
    }
    if (current && current->GetSafeHwnd())
        current->ShowWindow(SW_HIDE);
    m_active = index;
    const CRect area = GetPageArea();
    next->SetWindowPos(nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    next->ShowWindow(SW_SHOW);
    m_tabs.SetCurSel(index);
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (GetSafeHwnd())
        return FALSE;
    if (style == static_cast<DWORD>(-1))
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    CWnd* owner = parent ? parent : m_parentForCreate;
    // Created without WS_VISIBLE, so the sheet doesn't appear before its pages are made and its
    // size is known.
    if (!CreateEx(exStyle, "#32770", m_caption, style & ~WS_VISIBLE, CRect(0, 0, 0, 0), owner, 0))
        return FALSE;
    if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 24), this, AFX_IDC_TAB_CONTROL)) {
        DestroyWindow();
        return FALSE;
    }
    const int tabHeight = std::max(24, m_tabs.GetWidget()->sizeHint().height());
    int width = 0, height = 0;
    for (CPropertyPage* page : m_pages) {
        m_tabs.InsertItem(m_tabs.GetItemCount(), page->GetCaption());
        // A page that fails to be created keeps its tab, so that later indexes still match; it
        // just adds nothing to the size, and SetActivePage refuses it.
        if (!page->Create(page->GetTemplateId(), this))
            continue;
        page->ShowWindow(SW_HIDE);
        CRect rect;
        page->GetWindowRect(rect);
        // Width and height are taken separately: pages of 200 x 100 and 150 x 180 under tabs 24
        // high give a sheet of 200 x 204.
        width = std::max(width, static_cast<int>(rect.Width()));
        height = std::max(height, static_cast<int>(rect.Height()));
    }
    m_tabs.SetWindowPos(nullptr, 0, 0, std::max(width, 10), tabHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, std::max(width, 10), tabHeight + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The handler of WM_INITDIALOG may destroy the sheet, so the handle is kept and checked before
    // going on.
    const HWND self = GetSafeHwnd();
    SendMessage(WM_INITDIALOG, 0, 0);
    if (!IsWindow(self))
        return FALSE;
    // An index out of range, or a first page that refuses, falls back to page 0.
    if (!SetActivePage(static_cast<int>(m_firstPage)))
        SetActivePage(0);
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
    return -1;
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && m_tabs.GetSafeHwnd() && header->hwndFrom == m_tabs.GetSafeHwnd()) {
            if (header->code == TCN_SELCHANGING) {
                // Nonzero keeps the tab: the active page refuses to be left.
                CPropertyPage* current = GetActivePage();
                // OnKillActive is called here and not again on TCN_SELCHANGE, which is why that
                // branch does its own switch instead of calling SetActivePage.
                return current && current->GetSafeHwnd() && !current->OnKillActive() ? TRUE : FALSE;
            }
            if (header->code == TCN_SELCHANGE) {
                // The tab control has already moved to the new tab, while m_active still names the
                // old page.
                const int wanted = m_tabs.GetCurSel();
                CPropertyPage* current = GetActivePage();
                // The active page already agreed to be left on TCN_SELCHANGING.
                if (current && current->GetSafeHwnd())
                    current->ShowWindow(SW_HIDE);
                CPropertyPage* next = GetPage(wanted);
                if (next && next->GetSafeHwnd() && next->OnSetActive()) {
                    m_active = wanted;
                    const CRect area = GetPageArea();
                    next->SetWindowPos(nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    next->ShowWindow(SW_SHOW);
                } else {
                    if (current && current->GetSafeHwnd())
                        current->ShowWindow(SW_SHOW);
                    // The new page refused or has no window, so the selection returns to the page
                    // still shown.
                    m_tabs.SetCurSel(m_active);
                }
                return 0;
            }
        }
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    // Ctrl+Tab steps to the next page, Ctrl+Shift+Tab to the previous one.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetPageCount() > 0) {
        if (GetKeyState(VK_CONTROL) < 0) {
            const int count = GetPageCount();
            // Going back is count - 1 steps forward, which keeps the remainder from turning
            // negative: with three pages, page 0 goes to (0 + 2) % 3 = 2.
            const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
            SetActivePage((std::max(m_active, 0) + step) % count);
            // The key is used up even when a page refuses the switch.
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

void CPropertySheet::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_tabs.GetSafeHwnd() && m_tabs.IsWindowVisible()) {
        CRect tabs;
        m_tabs.GetWindowRect(tabs);
        // Only the tabs follow the new width; the pages keep the size they were created with.
        m_tabs.SetWindowPos(nullptr, 0, 0, cx, tabs.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
