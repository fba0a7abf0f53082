/*
 * Lists the tags a server requires of a dataset, lets the user fill them in one at a time, and
 * accepts OK only once each has a value. The dataset and server have to be set before the dialog
 * opens, since OnInitDialog builds the rows from them. A click travels through OnNotify to
 * OnClickList, which finds the element by the tag kept in the row, opens an editor suited to it
 * and then refreshes the row. OnOK checks the dataset itself rather than the text in the list.
 */
#include "dicom_client/mandatory_tags_dlg.h"

#include <memory>

#include "dicom_adapters/dicom_list_views.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_client/manual_field_entry_dlg.h"
#include "dicom_client/server_entry.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

const CRect kMandatoryTagsDlgAny(0, 0, 10, 10);
constexpr DWORD kMandatoryTagsDlgChild = WS_CHILD | WS_VISIBLE;

// The editor for the element's value representation, else for its kind of
// values; none for sequences, bytes and pixel data.
std::unique_ptr<CManualFieldEntryDlg> EditorFor(const Ko::Dicom::Element& element, CWnd* parent)
{
    // The three date and time representations are tested before the value kind, so they get
    // pickers instead of the editor their kind would select.
    const CString vr = GetVrName(element.GetVR());
    if (vr == "DA")
        return std::make_unique<CManualFieldEntry_DateDlg>(parent);
    if (vr == "TM")
        return std::make_unique<CManualFieldEntry_TimeDlg>(parent);
    if (vr == "DT")
        return std::make_unique<CManualFieldEntry_DateTimeDlg>(parent);
    switch (element.GetValueKind()) {
    case Ko::Dicom::ValueKind::Text: return std::make_unique<CManualFieldEntry_TextDlg>(parent);
    case Ko::Dicom::ValueKind::Signed:
    case Ko::Dicom::ValueKind::Unsigned:
    case Ko::Dicom::ValueKind::Float: return std::make_unique<CManualFieldEntry_NumberDlg>(parent);
    // With a null result, OnClickList returns without opening anything.
    default: return nullptr;
    }
}

}  // namespace

CMandatoryTagsDlg::CMandatoryTagsDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Mandatory Tags Missing");
}

void CMandatoryTagsDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_summary.Create("", kMandatoryTagsDlgChild | SS_LEFT, kMandatoryTagsDlgAny, this, IDC_SUMMARY);
    // Single selection matches OnClickList, which edits one row; LVS_SHOWSELALWAYS keeps that row
    // marked while the editor has the focus.
    m_list.Create(kMandatoryTagsDlgChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                  CRect(0, 0, 560, 220), this, IDC_TAGS);
    m_note.Create("The listed tags are mandatory and must have data associated with it.  Click on a field to modify "
                  "its value.",
                  kMandatoryTagsDlgChild | SS_LEFT, kMandatoryTagsDlgAny, this, IDC_NOTE);
    m_ok.Create("OK", kMandatoryTagsDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kMandatoryTagsDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kMandatoryTagsDlgChild | WS_TABSTOP, kMandatoryTagsDlgAny, this, IDCANCEL);
    layout.Add(&m_summary, 0, 0);
    layout.Add(&m_list, 1, 0);
    layout.Add(&m_note, 2, 0);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    // The list takes the spare height when the dialog grows.
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CMandatoryTagsDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    m_summary.SetWindowText(FormatPatientStudySummary(m_dataset, "\n"));
    CDWordArray tags;
    if (m_server) {
        // The filler puts each new row on top: in reverse they come out in
        // the definition's order.
        for (auto tag = m_server->m_mandatoryTags.rbegin(); tag != m_server->m_mandatoryTags.rend(); ++tag)
            tags.Add(*tag);
    }
    FillDatasetListCtrl(&m_list, m_dataset, &tags, kDatasetListSkipImages);
    SetWindowPos(nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

BOOL CMandatoryTagsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // For a notification, lParam carries the address of an NMHDR. Anything but a click in the tag
    // list goes on to the base class.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_TAGS && header->code == NM_CLICK) {
        OnClickList();
        return TRUE;
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

void CMandatoryTagsDlg::OnClickList()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    // GetNextItem gives -1 when no row is selected, for example after a click on the empty space
    // below the rows.
    if (row < 0)
        return;
    const auto tag = static_cast<uint32_t>(m_list.GetItemData(row));
    const Ko::Dicom::Element element = FindDicomElement(m_dataset, tag);
    if (!element)
        return;
    std::unique_ptr<CManualFieldEntryDlg> editor = EditorFor(element, this);
    if (!editor)
        return;
    editor->m_title = FormatTagWithName(tag);
    // The editor writes into the element it is given, and the row is refreshed from the local
    // handle afterwards, so both must refer to the same data.
    editor->m_element = element;
    CRect bounds;
    m_list.GetItemRect(row, &bounds);
    // Adding the first column's width gives the left edge of the value column: a row starting at 0
    // with a 180 pixel column puts the editor at 180, before the conversion to screen coordinates.
    CPoint corner(bounds.left + m_list.GetColumnWidth(0), bounds.top);
    m_list.ClientToScreen(&corner);
    editor->m_position = corner;
    if (editor->DoModal() != IDOK)
        return;
    // Read back from the element rather than from the editor, so the row shows what was really
    // stored.
    m_list.SetItemText(row, 1, GetElementText(element, TRUE, "; "));
    OSPListAutoSizeColumns(&m_list, 20, 0, -1, 0);
}

void CMandatoryTagsDlg::OnOK()
{
    // A missing server counts as incomplete. Otherwise one tag without a value is enough to
    // refuse.
    bool complete = m_server != nullptr;
    if (m_server)
        for (uint32_t tag : m_server->m_mandatoryTags)
            if (!ElementHasValue(FindDicomElement(m_dataset, tag)))
                complete = false;
    if (!complete) {
        OSPMessageBoxWarning(OSPTranslate("Mandatory Tags"), "%s",
                             OSPTranslate("Not all of the mandatory tags have been filled in.  Please fill in all "
                                          "mandatory tags before continuing.")
                                 .GetString());
        // Returning without the base class's OnOK keeps the dialog open, with the values entered
        // so far still in the dataset.
        return;
    }
    COCTRLPDialog::OnOK();
}
