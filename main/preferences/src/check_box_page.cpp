/*
 * Builds a whole preference page from a table of rows, each tying a check box to an integer member
 * of the configuration. CreateControls makes one box per row, OnInitDialog loads the ticks and
 * SaveOptions writes them back together. m_rows and m_boxes run in parallel, so index i must mean
 * the same row in both.
 */
#include "preferences/check_box_page.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Heights and steps are in dialog units. Each step is 3 more than its height, which leaves the gap
// between rows.
constexpr int kRowHeight = 12;
constexpr int kRowStep = 15;
constexpr int kTwoLineHeight = 20;
constexpr int kTwoLineStep = 23;

}  // namespace

CPreferenceCheckBoxPage::CPreferenceCheckBoxPage(UINT templateId, const char* className, const char* title,
                                                 std::vector<PreferenceCheckBoxRow> rows)
    : COCTRLPScrollableOptionsDialog(templateId, nullptr), m_title(title), m_rows(std::move(rows))
{
    templateName = className;
}

CPreferenceCheckBoxPage::~CPreferenceCheckBoxPage() = default;

CRect CPreferenceCheckBoxPage::Units(int left, int top, int width, int height)
{
    return qm::controls::DialogUnits(*this, left, top, width, height);
}

// Gives the bottom of the last row, following the same steps as the layout in CreateControls. Two
// single rows and one double row give 4 + 15 + 15 + 23 = 57. The two calculations have to change
// together.
int CPreferenceCheckBoxPage::CheckBoxesHeight() const
{
    int height = 4;
    for (const auto& row : m_rows)
        height += row.twoLines ? kTwoLineStep : kRowStep;
    return height;
}

void CPreferenceCheckBoxPage::CreateControls()
{
    const CRect size = Units(0, 0, 330, CheckBoxesHeight() + ExtraHeight() + 2);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    int top = 4;
    for (const auto& row : m_rows) {
        // Each box lives on the heap because MFC maps the window handle to the object's address,
        // which must not move when the vector grows.
        auto box = std::make_unique<COCTRLPCheckBox>();
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        if (row.twoLines)
            style |= BS_MULTILINE;
        box->Create(row.caption, style, Units(7, top, 316, row.twoLines ? kTwoLineHeight : kRowHeight), this, row.id);
        top += row.twoLines ? kTwoLineStep : kRowStep;
        m_boxes.push_back(std::move(box));
    }
}

// Finds a box through the id of its row and gives null for an unknown id. CreateControls must have
// run first, since the row index is used on m_boxes.
COCTRLPCheckBox* CPreferenceCheckBoxPage::GetCheckBox(UINT id)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return m_boxes[i].get();
    return nullptr;
}

BOOL CPreferenceCheckBoxPage::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const CProgramConfigurationFields& store = theConfiguration;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        StyleCheckBox(m_boxes[i].get());
        if (m_rows[i].shared)
            MarkRequiredCheckBox(m_boxes[i].get());
        // Any nonzero stored value shows as ticked.
        m_boxes[i]->SetCheck(store.*(m_rows[i].member) ? 1 : 0);
    }
    return TRUE;
}

BOOL CPreferenceCheckBoxPage::SaveOptions()
{
    // Without a window there are no boxes to read, and the stored values stay as they are.
    if (!GetSafeHwnd())
        return TRUE;
    // The ticks are collected as 0 or 1 before the change starts, so the change itself only copies
    // numbers and touches no window.
    std::vector<int32_t> values;
    for (const auto& box : m_boxes)
        values.push_back(box->GetCheck() ? 1 : 0);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            fields.*(m_rows[i].member) = values[i];
    });
    return TRUE;
}

void CPreferenceCheckBoxPage::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate(m_title), "");
}
