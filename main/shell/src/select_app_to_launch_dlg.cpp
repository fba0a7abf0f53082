/*
 * Lets the user pick one enabled entry from a list of other applications. SelectOtherApplication
 * hands its list to the dialog, which shows a button for each enabled entry and ends when one is
 * clicked. The clicked button's id is the entry's index, which SelectOtherApplication then looks
 * up again, so the list must keep its order while the dialog is open.
 */
#include "shell/select_app_to_launch_dlg.h"

#include <QWidget>

#include <memory>

#include "utility/translator.h"

CSelectAppToLaunchDlg::CSelectAppToLaunchDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Select Application To Launch");
}

void CSelectAppToLaunchDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_text.Create("Click on the application that should be launched.", WS_CHILD | WS_VISIBLE, r, this, IDC_TEXT);
    m_buttons.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 260), this, IDC_BUTTONS);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_text, 0, 0);
    layout.Add(&m_buttons, 1, 0);
    layout.SetRowStretch(1, 1);
    layout.AddButtonRow(2, {&m_cancel});
    MapMessage(kPickedMessage, [this](WPARAM, LPARAM id) -> LRESULT {
        m_chosen = static_cast<int>(id);
        EndDialog(IDOK);
        return 0;
    });
}

BOOL CSelectAppToLaunchDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancels the current operation.").GetString()));
    // A click must arrive as kPickedMessage with the button's id in LPARAM, since that is what the
    // handler mapped in CreateControls reads.
    m_buttons.notifyByCommand = FALSE;
    m_buttons.notifyWindow = GetSafeHwnd();
    m_buttons.notifyMessage = kPickedMessage;
    for (int i = 0; m_list != nullptr && i < m_list->GetCount(); ++i) {
        const COSPOtherApplicationEntry* entry = m_list->GetAt(i);
        if (!entry->m_enabled)
            continue;
        // The id counts disabled entries too: with entry 1 disabled, entries 0 and 2 get ids 0 and
        // 2, so GetAt(m_chosen) still finds the right one.
        const UINT id = static_cast<UINT>(i);
        m_buttons.AddButton(id, 284, entry->m_name, entry->GetExecutablePath(), 0, TRUE, 0, RGB(96, 96, 96), nullptr,
                            nullptr, 0xFF00FF);
        std::unique_ptr<CBitmap> icon(entry->GetIcon());
        if (icon)
            m_buttons.SetButtonImage(id, std::move(icon), 0xFF00FF);
    }
    SetWindowPos(nullptr, 0, 0, 400, 360, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

COSPOtherApplicationEntry* SelectOtherApplication(COSPOtherApplicationList* list, CWnd* parent)
{
    if (list == nullptr)
        return nullptr;
    CSelectAppToLaunchDlg dialog(parent);
    dialog.m_list = list;
    if (dialog.DoModal() != IDOK)
        return nullptr;
    return list->GetAt(dialog.m_chosen);
}
