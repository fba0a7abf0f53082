/*
 * Shows the same set of worklist fields in two check lists, one for server queries and one for
 * manual entry, and keeps each list's ticks as a bit mask in the configuration. Opening the page
 * turns the stored masks into ticks. Nothing is written until SaveOptions, which turns the ticks
 * back into masks and stores both in one change.
 */
#include "preferences/pages/pref_page_worklist.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "preferences/checked_rows.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Ties a row text to its bit in the stored masks. The bits are the stored format, so changing one
// would give masks already saved another meaning.
struct WorklistField {
    const char* row;
    uint32_t bit;
};

// The thirteen bits are distinct and together make 0x1FFF, the mask of a list with every row
// ticked. The order here does not matter for the display, because the rows are sorted later.
constexpr WorklistField kWorklistFields[] = {
    {"Patient ID", 0x1},         {"Patient Name", 0x2},     {"Patient DOB", 0x4},       {"Patient Gender", 0x400},
    {"Modality", 0x8},           {"Accession Number", 0x10}, {"Study ID", 0x20},         {"Study Description", 0x40},
    {"Study Date", 0x100},       {"Study UID", 0x80},       {"Referring Doctor", 0x200}, {"Species", 0x800},
    {"Species Breed", 0x1000},
};

}  // namespace

CPrefPageWorklist::CPrefPageWorklist() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageWorklist";
}

CPrefPageWorklist::~CPrefPageWorklist() = default;

void CPrefPageWorklist::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 176);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL;
    m_queryLabel.Create("Worklist Server Query Fields", WS_CHILD | WS_VISIBLE, units(7, 4, 152, 10), this,
                        IDC_QUERY_LABEL);
    m_queryFields.Create(list, units(7, 16, 152, 128), this, IDC_QUERY_FIELDS);
    m_queryNote.Create("When querying for worklist information, the selected fields are mandatory.",
                       WS_CHILD | WS_VISIBLE, units(7, 146, 152, 26), this, IDC_QUERY_NOTE);
    m_manualLabel.Create("Manual Data Entry Fields", WS_CHILD | WS_VISIBLE, units(170, 4, 152, 10), this,
                         IDC_MANUAL_LABEL);
    m_manualFields.Create(list, units(170, 16, 152, 128), this, IDC_MANUAL_FIELDS);
    m_manualNote.Create("When manually specifying worklist information, the selected fields are mandatory.",
                        WS_CHILD | WS_VISIBLE, units(170, 146, 152, 26), this, IDC_MANUAL_NOTE);
}

BOOL CPrefPageWorklist::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* label : {&m_queryLabel, &m_manualLabel}) {
        StyleBoldStatic(label, FALSE, TRUE);
        MarkRequiredStatic(label);
    }
    for (COCTRLPColorStatic* note : {&m_queryNote, &m_manualNote})
        StyleStaticFontSizeNoBackground(note, RGB(0, 0, 0), FALSE);
    const CProgramConfigurationFields& store = theConfiguration;
    FillFieldList(m_queryFields, store.m_worklistOptionMask);
    FillFieldList(m_manualFields, store.m_worklistManualEntryFields);
    return TRUE;
}

// Builds one list from its mask. A mask of 0x5, for example, ticks Patient ID (0x1) and Patient
// DOB (0x4).
void CPrefPageWorklist::FillFieldList(CListCtrl& list, int64_t mask)
{
    OSPListDeleteAll(&list);
    // Check boxes are switched on before any row exists, since SetCheck below needs them.
    OSPListSetCheckBoxes(&list);
    list.InsertColumn(0, OSPTranslate("Worklist Item"));
    // The list shows its rows sorted by their text.
    std::vector<std::pair<CString, uint32_t>> rows;
    for (const WorklistField& field : kWorklistFields)
        rows.emplace_back(OSPTranslate(field.row), field.bit);
    // Sorting works on the translated text, so the row order can differ between languages. That is
    // why each bit stays paired with its text and goes into the item data: a row number says
    // nothing about the field.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
    for (const auto& [text, bit] : rows) {
        const int row = list.InsertItem(list.GetItemCount(), text);
        list.SetItemData(row, bit);
        list.SetCheck(row, (mask & bit) != 0);
    }
    OSPListAutoSizeColumns(&list, 50, 0);
}

BOOL CPrefPageWorklist::SaveOptions()
{
    // A page whose window was not created has no rows to read. Going on would store two empty
    // masks over the saved ones.
    if (!GetSafeHwnd())
        return TRUE;
    // Both masks are rebuilt from the rows alone, so a stored bit that has no row is not carried
    // over.
    const int64_t manual = GetCheckedRowsMask(m_manualFields);
    const int64_t query = GetCheckedRowsMask(m_queryFields);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_worklistManualEntryFields = manual;
        fields.m_worklistOptionMask = query;
    });
    return TRUE;
}

void CPrefPageWorklist::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Worklist Mandatory Data Fields"), "");
}
