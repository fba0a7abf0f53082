/*
 * Shows two check lists of data entry fields, one for the worklist and one for queries, and keeps
 * each as a bit mask in the configuration. One table supplies the label and bit of a field and
 * says which lists offer it. FillFieldList turns a stored mask into sorted rows that carry their
 * bit as item data, so the order on screen has no effect on what is saved. SaveOptions collects
 * both masks and stores them in one change.
 */
#include "preferences/pages/pref_page_interface_displayed_files.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "preferences/checked_rows.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// One row of the field table. The label is the untranslated text, and the two flags decide which
// list gets a row for it.
struct Field {
    const char* label;
    // The same bit stands for the field in both stored masks. It must stay unique and unchanged,
    // or saved settings would come back on other fields; the place in the table is free.
    uint32_t bit;
    bool worklist;
    bool query;
};

// In the order of insertion; the lists show them sorted by label.
constexpr Field kFields[] = {
    {"Accession Number", 0x1, true, true},
    {"Study Date", 0x2, true, true},
    {"Referring Doctor", 0x4, true, true},
    {"Study ID", 0x8, true, true},
    {"Study Instance UID", 0x10, true, true},
    {"Study Description", 0x20, true, true},
    {"Other Patient IDs", 0x40, true, true},
    {"Image UID", 0x80, true, true},
    {"Modality", 0x100, true, true},
    {"Modality Download Restrictions", 0x2000, false, true},
    {"Queried Server List", 0x200, true, true},
    {"Teeth", 0x400, false, true},
    {"Scheduled Station AE Title", 0x800, true, false},
    {"Responsible Person", 0x1000, true, true},
};

}  // namespace

CPrefPageInterface_DisplayedFiles::CPrefPageInterface_DisplayedFiles() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface_DisplayedFiles";
}

CPrefPageInterface_DisplayedFiles::~CPrefPageInterface_DisplayedFiles() = default;

void CPrefPageInterface_DisplayedFiles::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 150);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // Report view is needed for the column that FillFieldList inserts.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL;
    m_worklistLabel.Create("Worklist Data Entry Fields", WS_CHILD | WS_VISIBLE, units(7, 4, 150, 10), this,
                           IDC_WORKLIST_LABEL);
    m_worklistFields.Create(list, units(7, 16, 152, 128), this, IDC_WORKLIST_FIELDS);
    m_queryLabel.Create("Query Data Entry Fields", WS_CHILD | WS_VISIBLE, units(170, 4, 150, 10), this,
                        IDC_QUERY_LABEL);
    m_queryFields.Create(list, units(170, 16, 152, 128), this, IDC_QUERY_FIELDS);
}

BOOL CPrefPageInterface_DisplayedFiles::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleBoldStatic(&m_worklistLabel, FALSE, TRUE);
    StyleBoldStatic(&m_queryLabel, FALSE, TRUE);
    FillFieldList(m_worklistFields, TRUE, theConfiguration.m_fieldPageMask);
    FillFieldList(m_queryFields, FALSE, theConfiguration.m_queryEntryFields);
    return TRUE;
}

// Fills one list from the table, with worklist choosing which of the two flags counts. A worklist
// mask of 0x5 checks Accession Number (0x1) and Referring Doctor (0x4) and leaves the other rows
// clear.
void CPrefPageInterface_DisplayedFiles::FillFieldList(CListCtrl& list, BOOL worklist, int64_t mask)
{
    OSPListDeleteAll(&list);
    OSPListSetCheckBoxes(&list);
    list.InsertColumn(0, OSPTranslate("Data Entry Field"));
    std::vector<std::pair<CString, uint32_t>> rows;
    for (const Field& field : kFields)
        if (worklist ? field.worklist : field.query)
            rows.emplace_back(OSPTranslate(field.label), field.bit);
    // Sorting comes after translation, so the order follows the labels the user reads and not the
    // English ones.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
    for (const auto& [label, bit] : rows) {
        // Adding at the end keeps the sorted order, and the returned row is where the bit and the
        // check belong.
        const int row = list.InsertItem(list.GetItemCount(), label);
        list.SetItemData(row, bit);
        list.SetCheck(row, (mask & bit) != 0);
    }
    OSPListAutoSizeColumns(&list, 50, 0);
}

BOOL CPrefPageInterface_DisplayedFiles::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // Each mask is built anew from its list, so a stored bit without a row is not carried over.
    // Teeth (0x400), for example, has no row in the worklist list.
    const int64_t worklist = GetCheckedRowsMask(m_worklistFields);
    const int64_t query = GetCheckedRowsMask(m_queryFields);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_fieldPageMask = worklist;
        fields.m_queryEntryFields = query;
    });
    return TRUE;
}

// A null box is accepted and leaves the header alone.
void CPrefPageInterface_DisplayedFiles::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Displayed Data Entry Fields"), "");
}
