/*
 * Shows two list boxes for choosing tooth numbering and writes each choice straight into the
 * shared theTeethSelection record. Filling a list selects the row that matches the record. If no
 * row matches, the first row is selected and applied, so showing or refreshing the page can itself
 * change the record. The adult list also depends on the discipline chosen on the anatomy page,
 * which is looked up on each fill.
 */
#include "preferences/pages/pref_page_tooth_control.h"

#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "preferences/pages/pref_page_interface_anatomy_and_discipline.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A row's value travels as the item data of its list entry, so the translated text plays no part
// in what is stored.
struct Row {
    const char* text;
    DWORD value;
};

// The high 16 bits are 0 here, so picking British (2) stores species 0 and adultFormat 2.
constexpr Row kHumanRows[] = {{"Universal", 0}, {"International", 1}, {"British", 2}};
// Chart family in the high 16 bits, adult numbering in the low 16.
constexpr Row kVeterinaryRows[] = {
    {"Veterinary General", 0x10000}, {"Canine", 0x30000}, {"Feline", 0x20000}, {"Equine", 0x40000}};
constexpr Row kDeciduousRows[] = {{"Universal", 0}, {"International", 1}, {"British", 2}, {"Palmer", 3}};

void AddRow(CListBox& list, const Row& row)
{
    // AddString returns the index of the new row, which is where the value has to be attached.
    list.SetItemData(list.AddString(OSPTranslate(row.text)), row.value);
}

// Selects the row of the value; FALSE when no row has it.
BOOL SelectValue(CListBox& list, DWORD value)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetItemData(i) == value) {
            list.SetCurSel(i);
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

CPrefPage_ToothControl::CPrefPage_ToothControl() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPage_ToothControl";
}

CPrefPage_ToothControl::~CPrefPage_ToothControl() = default;

void CPrefPage_ToothControl::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 80);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // LBS_NOTIFY makes the lists send the LBN_SELCHANGE that OnCommand waits for. LBS_SORT is left
    // out, so rows keep the order they are added in and row 0 is Universal in both lists.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY;
    m_adultLabel.Create("Adult Controls:", WS_CHILD | WS_VISIBLE, units(7, 4, 150, 10), this, IDC_ADULT_LABEL);
    m_adult.Create(list, units(7, 16, 150, 60), this, IDC_ADULT);
    m_deciduousLabel.Create("Deciduous Controls:", WS_CHILD | WS_VISIBLE, units(170, 4, 150, 10), this,
                            IDC_DECIDUOUS_LABEL);
    m_deciduous.Create(list, units(170, 16, 150, 60), this, IDC_DECIDUOUS);
}

BOOL CPrefPage_ToothControl::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleBoldStatic(&m_adultLabel, FALSE, TRUE);
    StyleBoldStatic(&m_deciduousLabel, FALSE, TRUE);
    FillAdultList();
    FillDeciduousList();
    return TRUE;
}

void CPrefPage_ToothControl::FillAdultList()
{
    m_adult.ResetContent();
    for (const Row& row : kHumanRows)
        AddRow(m_adult, row);
    // Without the discipline page only the human numberings are offered.
    auto* anatomy = dynamic_cast<CPrefPageInterface_AnatomyAndDiscipline*>(FindPage(kAnatomyPage));
    // The veterinary rows are added to the human ones and do not replace them, which gives seven
    // rows in all.
    if (anatomy && !anatomy->IsHumanDisciplineSelected())
        for (const Row& row : kVeterinaryRows)
            AddRow(m_adult, row);
    const tagOSPTeethSelection& record = theTeethSelection.m_selection;
    // Packs the record the same way as the rows: species 3 with adultFormat 0 gives 0x30000, the
    // Canine row. The mask keeps high bits of adultFormat out of the species half. With only the
    // human rows listed, 0x30000 matches nothing and the list falls back to Universal.
    if (!SelectValue(m_adult, (record.species << 16) | (record.adultFormat & 0xFFFF))) {
        m_adult.SetCurSel(0);
        // SetCurSel sends no LBN_SELCHANGE, so the record has to be updated by hand to agree with
        // the row shown.
        ApplyAdult();
    }
}

void CPrefPage_ToothControl::FillDeciduousList()
{
    m_deciduous.ResetContent();
    for (const Row& row : kDeciduousRows)
        AddRow(m_deciduous, row);
    if (!SelectValue(m_deciduous, theTeethSelection.m_selection.deciduousFormat)) {
        m_deciduous.SetCurSel(0);
        ApplyDeciduous();
    }
}

void CPrefPage_ToothControl::ApplyAdult()
{
    const int row = m_adult.GetCurSel();
    // GetCurSel gives LB_ERR (-1) when nothing is selected; the record then keeps its values.
    if (row < 0)
        return;
    const DWORD value = static_cast<DWORD>(m_adult.GetItemData(row));
    // Splits the value again: Feline, 0x20000, gives species 2 and adultFormat 0.
    theTeethSelection.m_selection.species = value >> 16;
    theTeethSelection.m_selection.adultFormat = value & 0xFFFF;
}

void CPrefPage_ToothControl::ApplyDeciduous()
{
    const int row = m_deciduous.GetCurSel();
    if (row >= 0)
        theTeethSelection.m_selection.deciduousFormat = static_cast<uint32_t>(m_deciduous.GetItemData(row));
}

BOOL CPrefPage_ToothControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == IDC_ADULT) {
        ApplyAdult();
        return TRUE;
    }
    if (HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == IDC_DECIDUOUS) {
        ApplyDeciduous();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPage_ToothControl::Refresh()
{
    // The rows are built anew because the discipline may have changed since the last fill, which
    // adds or removes the veterinary rows.
    FillAdultList();
    FillDeciduousList();
    return TRUE;
}

// The choices were applied when they were made.
BOOL CPrefPage_ToothControl::SaveOptions() { return TRUE; }

void CPrefPage_ToothControl::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Tooth Control Preferences"), "");
}
