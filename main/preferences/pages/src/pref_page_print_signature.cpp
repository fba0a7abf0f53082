/*
 * Manages the list of signatures that can be printed at the bottom of pages. OnInitDialog copies
 * the stored signatures into m_signatures, and adding, updating and deleting work on that copy
 * until SaveOptions writes it back. The list box shows one row per signature but sorts them
 * itself, so each row carries its index into m_signatures. Since a change to the array can make
 * those indexes stale, every edit ends in FillList, which rebuilds the rows and refreshes the
 * buttons.
 */
#include "preferences/pages/pref_page_print_signature.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "controls/on_the_fly_dialog.h"
#include "utility_ui/message_box.h"
#include "utility/string_array.h"
#include "utility/string_functions_replace.h"
#include "utility/string_functions_trim.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrefPagePrint_Signature::CPrefPagePrint_Signature() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePrint_Signature";
}

CPrefPagePrint_Signature::~CPrefPagePrint_Signature() = default;

void CPrefPagePrint_Signature::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 110);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // LBS_SORT makes row numbers differ from array indexes, and LBS_NOTIFY is needed for the
    // selection and double-click messages that OnCommand handles.
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY,
                  units(7, 4, 316, 80), this, IDC_SIGNATURES);
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_add.Create("Add", kButton, units(7, 88, 50, 16), this, IDC_ADD);
    m_update.Create("Update", kButton, units(60, 88, 50, 16), this, IDC_UPDATE);
    m_note.Create("The signature line will appear at the bottom of each printed page", WS_CHILD | WS_VISIBLE,
                  units(113, 88, 157, 16), this, IDC_NOTE);
    m_delete.Create("Delete", kButton, units(273, 88, 50, 16), this, IDC_DELETE);
}

BOOL CPrefPagePrint_Signature::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_note, TRUE, TRUE);
    m_signatures.Copy(theConfiguration.m_printSignatures);
    FillList();
    return TRUE;
}

void CPrefPagePrint_Signature::FillList()
{
    m_list.ResetContent();
    for (INT_PTR i = 0; i < m_signatures.GetSize(); ++i) {
        // AddString returns the row where sorting placed the text, and the array index is attached
        // there. With "B" and then "A" in the array, "A" ends up in row 0 with item data 1. Two
        // signatures with the same text stay distinct this way.
        const int row = m_list.AddString(OSPWhitespaceToSpaces(m_signatures[i]));
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    // Emptying the list drops the selection, so Update and Delete are disabled again after each
    // refill.
    UpdateButtons();
}

void CPrefPagePrint_Signature::UpdateButtons()
{
    const BOOL selected = m_list.GetCurSel() >= 0;
    m_update.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

// Gives the index into m_signatures behind the selected row, not the row number, or -1 when
// nothing is selected or the index is past the end of the array.
int CPrefPagePrint_Signature::SelectedSignature() const
{
    const int row = m_list.GetCurSel();
    if (row < 0)
        return -1;
    const auto index = static_cast<INT_PTR>(m_list.GetItemData(row));
    return index < m_signatures.GetSize() ? static_cast<int>(index) : -1;
}

BOOL CPrefPagePrint_Signature::AskSignature(CString& signature)
{
    // The dialog edits a copy, so cancelling or leaving the text empty returns FALSE with the
    // caller's string unchanged. The string passed in is the starting text: empty for a new
    // signature, the present one for an update.
    CString typed = signature;
    const BOOL ok = COCTRLPOnTheFlyDialog::ShowEditBoxArray(
        this, OSPTranslate("Please Enter The Digital Signature"),
        OSPTranslate("Please enter one or more lines of text that you would like to use as a print signature."),
        13038, RGB(255, 0, 255), CRect(0, 0, 600, 0), 60, {}, OSPTranslate("Signature:"), IDC_SIGNATURE_EDIT,
        OSPTranslate("Type your signature"), &typed, 5);
    if (!ok || typed.IsEmpty())
        return FALSE;
    signature = typed;
    return TRUE;
}

void CPrefPagePrint_Signature::OnAdd()
{
    CString signature;
    if (!AskSignature(signature))
        return;
    m_signatures.Add(signature);
    FillList();
}

void CPrefPagePrint_Signature::OnUpdate()
{
    // A double click also comes here without passing the Update button, so the selection is
    // checked again rather than trusting the button's state.
    const int index = SelectedSignature();
    if (index < 0)
        return;
    CString signature = m_signatures[index];
    if (AskSignature(signature))
        m_signatures.SetAt(index, signature);
    FillList();
}

void CPrefPagePrint_Signature::OnDelete()
{
    const int index = SelectedSignature();
    if (index < 0)
        return;
    CString text;
    text.Format(OSPTranslate("Are you sure that you want to delete the '%s' signature?"),
                OSPFirstLineWithEllipsis(m_signatures[index]).GetString());
    // The finished question goes in as an argument to "%s", so a percent sign inside a signature
    // is shown as it is and not read as a format.
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Signature"), "%s", text.GetString()))
        return;
    // Later signatures move down by one: after index 1 is removed, the old index 2 becomes 1. The
    // refill below gives the rows their new indexes.
    m_signatures.RemoveAt(index);
    FillList();
}

BOOL CPrefPagePrint_Signature::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_SIGNATURES && code == LBN_SELCHANGE) {
        UpdateButtons();
        return TRUE;
    }
    if (id == IDC_SIGNATURES && code == LBN_DBLCLK) {
        OnUpdate();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == IDC_ADD || id == IDC_UPDATE || id == IDC_DELETE)) {
        if (id == IDC_ADD)
            OnAdd();
        else if (id == IDC_UPDATE)
            OnUpdate();
        else
            OnDelete();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPagePrint_Signature::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // A copy is sorted, because the rows still hold indexes into m_signatures; sorting that array
    // itself would make them point at other signatures while the page stays open.
    CStringArray sorted;
    sorted.Copy(m_signatures);
    OSPSortStringArray(sorted, TRUE);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_printSignatures.Copy(sorted); });
    return TRUE;
}

void CPrefPagePrint_Signature::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Signatures"), "");
}
