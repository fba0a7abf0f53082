/*
 * Lets the user tick which pieces of patient, study and image information are printed, and stores
 * the choice as a bit mask. The table pairs each bit with a row text; OnInitDialog translates and
 * sorts the rows and puts each row's bit in its item data, so the sorted position does not matter
 * later. OnNotify makes selecting a row toggle its tick. SaveOptions builds a new mask from the
 * ticked rows.
 */
#include "preferences/pages/pref_page_print_include_info.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/dialog_units.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Ties one bit of the stored mask to the untranslated text of its row.
struct PrintIncludeInfoField {
    uint32_t bit;
    const char* row;
};

// Bits 0x200000 and 0x400000 have no row: saving the page clears them.
constexpr PrintIncludeInfoField kPrintIncludeInfoFields[] = {
    {0x1, "Patient's name"},
    {0x2, "Patient's ID"},
    {0x4, "Patient's gender"},
    {0x8, "Patient's DOB and age"},
    {0x10, "Patient's other IDs"},
    {0x20, "Study date"},
    {0x40, "Image modality"},
    {0x80, "Study accesssion number"},
    {0x100, "Study ID"},
    {0x200, "Study description"},
    {0x400, "Image acqusition date"},
    {0x800, "Image body part"},
    {0x1000, "Image teeth"},
    {0x2000, "Image type"},
    {0x4000, "Image instance number"},
    {0x8000, "Image comments"},
    {0x10000, "Study referring doctor"},
    {0x20000, "Study instance UID"},
    {0x40000, "Series instance UID"},
    {0x80000, "Image SOP UID"},
    {0x100000, "Server"},
    {0x800000, "Patient's species"},
    {0x1000000, "Patient's species breed"},
    {0x2000000, "Image Revisions"},
};

}  // namespace

CPrefPagePrint_IncludeInfo::CPrefPagePrint_IncludeInfo() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePrint_IncludeInfo";
}

CPrefPagePrint_IncludeInfo::~CPrefPagePrint_IncludeInfo() = default;

void CPrefPagePrint_IncludeInfo::CreateControls()
{
    const CRect size = qm::controls::DialogUnits(*this, 0, 0, 330, 150);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const CRect list = qm::controls::DialogUnits(*this, 7, 4, 316, 142);
    m_fields.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                    list, this, IDC_FIELDS);
}

BOOL CPrefPagePrint_IncludeInfo::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    OSPListSetCheckBoxes(&m_fields);
    m_fields.InsertColumn(0, OSPTranslate("Printed Information"));
    std::vector<std::pair<CString, uint32_t>> rows;
    for (const PrintIncludeInfoField& field : kPrintIncludeInfoFields)
        rows.emplace_back(OSPTranslate(field.row), field.bit);
    // Sorting follows translation, so the order suits the language shown. The bit travels in the
    // pair with its text and stays with the right row.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
    const int64_t mask = theConfiguration.m_printInformationMask;
    for (const auto& [text, bit] : rows) {
        const int row = m_fields.InsertItem(m_fields.GetItemCount(), text);
        // SaveOptions reads the bit back from here. A stored mask of 0x21 ticks the rows for 0x1
        // and 0x20, the patient's name and the study date.
        m_fields.SetItemData(row, bit);
        m_fields.SetCheck(row, (mask & bit) != 0);
    }
    OSPListAutoSizeColumns(&m_fields, 50, 0);
    return TRUE;
}

BOOL CPrefPagePrint_IncludeInfo::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_FIELDS && header->code == LVN_ITEMCHANGED) {
        // A row that becomes the selected one toggles, so one click on its
        // text ticks or unticks it.
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Both states are compared so that only the move from unselected to selected counts.
        // SetCheck raises this notification again, but the selection does not change then, so the
        // toggle does not repeat. A click on the row that is already selected does not toggle it
        // through this path.
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED) && change->iItem >= 0)
            m_fields.SetCheck(change->iItem, !m_fields.GetCheck(change->iItem));
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnNotify(wParam, lParam, result);
}

BOOL CPrefPagePrint_IncludeInfo::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // The mask starts from zero instead of from the stored value, so a row that was unticked loses
    // its bit. With just the first two table entries ticked the result is 0x1 | 0x2 = 0x3.
    uint32_t mask = 0;
    for (int row = 0; row < m_fields.GetItemCount(); ++row)
        if (m_fields.GetCheck(row))
            mask |= static_cast<uint32_t>(m_fields.GetItemData(row));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        // Every bit in the table fits in 32 bits, and widening an unsigned value adds no sign bits
        // to the 64-bit field.
        fields.m_printInformationMask = static_cast<int64_t>(mask);
    });
    return TRUE;
}

void CPrefPagePrint_IncludeInfo::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Printed Information"), "");
}
