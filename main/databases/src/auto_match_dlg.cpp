#include "databases/auto_match_dlg.h"

#include <QWidget>

#include "databases/auto_match_edit.h"
#include "utility_ui/window_translation.h"

CAutoMatchDlg::CAutoMatchDlg(CWnd* owner) : CDialog(IDD, owner), m_owner(owner)
{
    SetTemplateStyle(WS_POPUP | WS_THICKFRAME);
}

BOOL CAutoMatchDlg::CreatePopup()
{
    if (!Create(IDD, m_owner ? m_owner->GetTopLevelParent() : nullptr))
        return FALSE;
    // A modeless dialog shows when made; the pop-up waits for its first matches.
    ShowWindow(SW_HIDE);
    // Shown without ever becoming the active window: the typing goes on in the edit.
    GetWidget()->setAttribute(Qt::WA_ShowWithoutActivating);
    GetWidget()->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_list.GetWidget()->setFocusPolicy(Qt::NoFocus);
    return TRUE;
}

BOOL CAutoMatchDlg::PreCreateWindow(CREATESTRUCT& cs)
{
    // A tool window: showing it activates nothing and it stays off the task bar.
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    cs.style &= ~static_cast<LONG>(WS_VISIBLE);
    return CDialog::PreCreateWindow(cs);
}

void CAutoMatchDlg::CreateControls()
{
    SetWindowPos(nullptr, 0, 0, 240, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(client);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, client, this,
                  IDC_LIST);
}

BOOL CAutoMatchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetWindowRect(m_initialRect);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    OSPTranslateWindow(this);
    return FALSE;
}

void CAutoMatchDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_list.GetSafeHwnd())
        m_list.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAutoMatchDlg::OnSizing(UINT side, LPRECT rect)
{
    CDialog::OnSizing(side, rect);
    const int minimumWidth = m_initialRect.Width();
    const int minimumHeight = m_initialRect.Height();
    if (rect->right - rect->left < minimumWidth) {
        if (side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT)
            rect->left = rect->right - minimumWidth;
        else
            rect->right = rect->left + minimumWidth;
    }
    if (rect->bottom - rect->top < minimumHeight) {
        if (side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT)
            rect->bottom = rect->top + minimumHeight;
        else
            rect->top = rect->bottom - minimumHeight;
    }
}

BOOL CAutoMatchDlg::ChooseSelection()
{
    if (!GetSafeHwnd() || !m_owner)
        return FALSE;
    const int line = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (line < 0)
        return FALSE;
    m_owner->SendMessage(WM_AUTOMATCH_CHOSEN, reinterpret_cast<WPARAM>(this),
                         static_cast<LPARAM>(m_list.GetItemData(line)));
    return TRUE;
}

void CAutoMatchDlg::SelectLine(int index)
{
    if (index < 0 || index >= m_list.GetItemCount())
        return;
    // One selected line: the list's single selection holds for the user's
    // clicks, not for states set here.
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    m_list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(index, FALSE);
}

void CAutoMatchDlg::SelectNext()
{
    SelectLine(m_list.GetNextItem(-1, LVNI_SELECTED) + 1);
}

void CAutoMatchDlg::SelectPrevious()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected > 0)
        SelectLine(selected - 1);
}

BOOL CAutoMatchDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_LIST && header->code == NM_CLICK) {
        if (ChooseSelection()) {
            // Closed through the edit that filled it, as Enter does: hiding the
            // window alone would leave the edit's timer to show it again.
            if (columnsBuiltBy)
                columnsBuiltBy->HidePopup();
            else
                ShowWindow(SW_HIDE);
        }
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
