/*
 * Lets the user edit a print layout in a maximized dialog that works on its own copy.
 * RunEditPrintLayout copies the caller's layout in, runs the dialog and copies the result back
 * only after OK. OnInitDialog gives the layout control the address of that copy and records
 * position rules, which OnSize applies whenever the window changes size.
 */
#include "import_export/edit_print_layout_dlg.h"

#include "controls/dialog_styling.h"
#include "utility/translator.h"

namespace {

constexpr int kEditPrintLayoutDlgMargin = 5;
constexpr COLORREF kEditPrintLayoutDlgTransparent = RGB(255, 0, 255);

}  // namespace

CEditPrintLayoutDlg::CEditPrintLayoutDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Print Image Layout");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
}

void CEditPrintLayoutDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_layoutControl.Create(this, CRect(kEditPrintLayoutDlgMargin, kEditPrintLayoutDlgMargin, 600, 420), IDC_LAYOUT);
    m_ok.Create("OK", child, CRect(360, 430, 480, 478), this, IDOK);
    m_cancel.Create("Cancel", child, CRect(485, 430, 605, 478), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 640, 520, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CEditPrintLayoutDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    const COLORREF face = RGB(192, 192, 192);
    StyleHelpButton(&m_ok, 146, face, OSPTranslate("Accept the current settings."), FALSE, kEditPrintLayoutDlgTransparent);
    StyleHelpButton(&m_cancel, 147, face, OSPTranslate("Discards the current settings."), FALSE, kEditPrintLayoutDlgTransparent);

    m_layoutControl.SetLayout(&m_layout);
    m_layoutControl.SetNotifyWindow(this);
    // Both notices arrive as the same message and differ only in the value 0 or 1.
    m_layoutControl.SetNotify(kLayoutNotice, 0);
    m_layoutControl.SetDoubleClickNotify(kLayoutNotice, 1);

    // Cancel is the anchor in the bottom right corner. OK is placed from its left edge and the
    // layout control ends above its top, so a change to Cancel's rules moves both.
    m_positions.Add(&m_cancel, OWPCPM_RIGHT | OWPCPM_KEEP_SIZE, kEditPrintLayoutDlgMargin);
    m_positions.Add(&m_cancel, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, kEditPrintLayoutDlgMargin);
    m_positions.Add(&m_ok, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, kEditPrintLayoutDlgMargin);
    m_positions.Add(&m_ok, OWPCPM_RIGHT_TO_REF_LEFT | OWPCPM_KEEP_SIZE, kEditPrintLayoutDlgMargin, &m_cancel);
    m_positions.Add(&m_layoutControl, OWPCPM_LEFT, kEditPrintLayoutDlgMargin);
    m_positions.Add(&m_layoutControl, OWPCPM_TOP, kEditPrintLayoutDlgMargin);
    m_positions.Add(&m_layoutControl, OWPCPM_RIGHT, kEditPrintLayoutDlgMargin);
    m_positions.Add(&m_layoutControl, OWPCPM_BOTTOM_TO_REF_TOP, kEditPrintLayoutDlgMargin, &m_cancel);

    // The position rules must be complete by now, because maximizing changes the size and so runs
    // OnSize.
    ShowWindow(SW_SHOWMAXIMIZED);
    OnSize(0, 0, 0);
    return TRUE;
}

void CEditPrintLayoutDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages may come before the controls have been created.
    if (m_layoutControl.GetSafeHwnd())
        m_positions.Apply(this);
}

namespace qm::import_export {

// TRUE means that the caller's layout has been replaced; otherwise it is left untouched.
BOOL RunEditPrintLayout(CWnd* owner, COPPPrintImageLayout& layout)
{
    CEditPrintLayoutDlg dialog(owner);
    dialog.m_layout.CopyFrom(layout);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    layout.CopyFrom(dialog.m_layout);
    return TRUE;
}

}  // namespace qm::import_export
