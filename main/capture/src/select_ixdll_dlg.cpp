/*
 * Lets the user pick one extension from a list of buttons and returns the matching object.
 * ChooseIXDLL gives the dialog the caller's list before DoModal, OnInitDialog makes a button for
 * each usable entry, and a click comes back as a message that stores the button's id and ends the
 * dialog. The id is an index into the caller's list, so that list must stay unchanged until the
 * choice has been looked up.
 */
#include "capture/select_ixdll_dlg.h"

#include "capture/ixdll_object.h"
#include "utility/translator.h"

namespace qm::capture {

CSelectIXDLLDlg::CSelectIXDLLDlg(CWnd* parent) : COCTRLPDialog(IDD, parent) { SetTemplateCaption("Select IXDLL"); }

void CSelectIXDLLDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_text.Create("Click on the IXDLL that should be used.", WS_CHILD | WS_VISIBLE, r, this, IDC_TEXT);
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

BOOL CSelectIXDLLDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // With these three fields set, a click reaches this window as kPickedMessage, the message that
    // CreateControls mapped.
    m_buttons.notifyByCommand = FALSE;
    m_buttons.notifyWindow = GetSafeHwnd();
    m_buttons.notifyMessage = kPickedMessage;
    for (size_t i = 0; m_list != nullptr && i < m_list->size(); ++i) {
        CIXDLLObject* extension = (*m_list)[i];
        if (!extension)
            continue;
        // The id counts null entries too, so it stays a valid index: with a null at 1, the buttons
        // get the ids 0 and 2.
        const UINT id = static_cast<UINT>(i);
        const CString caption = extension->GetDescriptiveName();
        // Plug-ins bring no icons this platform reads: the program's picture;
        // the list has no tips per button, so the description is its second line.
        m_buttons.AddButton(id, 284, caption, extension->GetDescription(), 0, TRUE, 0, RGB(96, 96, 96), nullptr,
                            nullptr, RGB(255, 0, 255));
        m_buttons.SetButtonName(id, caption);
    }
    // After sorting, a button's place no longer tells its index, so the click handler relies on
    // the id alone.
    m_buttons.SortByName();
    SetWindowPos(nullptr, 0, 0, 400, 360, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

CIXDLLObject* ChooseIXDLL(const IXDLLObjectList* list, CWnd* parent)
{
    if (list == nullptr)
        return nullptr;
    CSelectIXDLLDlg dialog(parent);
    dialog.m_list = list;
    // Anything but a click on a button, or an index outside the list, ends as null, which callers
    // must expect.
    if (dialog.DoModal() != IDOK || dialog.m_chosen < 0 || static_cast<size_t>(dialog.m_chosen) >= list->size())
        return nullptr;
    return (*list)[static_cast<size_t>(dialog.m_chosen)];
}

}  // namespace qm::capture
