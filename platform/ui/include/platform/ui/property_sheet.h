// CPropertySheet and CPropertyPage: pages shown one at a time under a row of
// tabs (a CTabCtrl with the id AFX_IDC_TAB_CONTROL). The sheet makes every
// page (child dialogs made in code, as CDialog's are) when it is made, shows
// only the active one, and switches pages when the user picks a tab or
// presses Ctrl+Tab (Ctrl+Shift+Tab backwards). Pages keep their own size;
// the sheet opens large enough for the largest page below the tabs.
#pragma once

#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/tab_ctrl.h"

class CPropertySheet;

inline constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertyPage : public CDialog {
public:
    // The tab shows the caption, or the page's template caption without one.
    explicit CPropertyPage(UINT templateId = 0, LPCTSTR caption = nullptr);
    CString GetCaption() const { return m_tabCaption; }
    // The page becomes active: TRUE lets it.
    virtual BOOL OnSetActive();
    // The page is left: the default validates (UpdateData(TRUE)); FALSE
    // keeps the page.
    virtual BOOL OnKillActive();
    CPropertySheet* GetSheet() const;
    // A page ends nothing: OK and Cancel (Enter and Esc on the page) belong
    // to the window that hosts it, which the keys reach after the page (a
    // key the page's widgets leave goes on to their parents); ending the
    // page would only hide it and leave its host an empty field.
    void OnOK() override;
    void OnCancel() override;

private:
    CString m_tabCaption;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(LPCTSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Pages stay the caller's; add them before Create.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // FALSE for an index or page not in the sheet, or when the active page
    // refuses to be left or the new one to become active.
    virtual BOOL SetActivePage(int index);
    virtual BOOL SetActivePage(CPropertyPage* page);
    CTabCtrl* GetTabControl() { return m_tabs.GetSafeHwnd() ? &m_tabs : nullptr; }

    // Modeless: the sheet (style -1: a captioned pop-up) with its tabs and
    // pages, then WM_INITDIALOG (OnInitDialog). FALSE when a window fails.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
    // Modal sheets are not offered: -1.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    // The area pages go in: below the tabs while they show.
    CRect GetPageArea() const;

private:
    CString m_caption;
    CWnd* m_parentForCreate;
    UINT m_firstPage;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    CTabCtrl m_tabs;
};
