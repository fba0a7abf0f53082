/*
 * Shows four check boxes for automatic wildcards and stores them as four neighbouring bits of
 * m_autoWildcards. The constructor's firstBit says where the group starts, so several pages can
 * share the field, each with its own bits. Opening the page reads the bits into the boxes, and
 * saving writes them back without touching the others.
 */
#include "preferences/wildcard_page.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

struct Row {
    UINT id;
    const char* caption;
};

// The position in this table picks the bit: row i belongs to m_firstBit << i. Reordering the rows
// would change the meaning of stored settings.
constexpr Row kRows[4] = {
    {CPreferenceWildcardPage::IDC_NAME_FRONT, "Automatically wildcard front of patient names"},
    {CPreferenceWildcardPage::IDC_NAME_END, "Automatically wildcard end of patient names"},
    {CPreferenceWildcardPage::IDC_ID_FRONT, "Automatically wildcard front of patient IDs"},
    {CPreferenceWildcardPage::IDC_ID_END, "Automatically wildcard end of patient IDs"},
};

}  // namespace

CPreferenceWildcardPage::CPreferenceWildcardPage(UINT templateId, const char* className, const char* title,
                                                 uint32_t firstBit)
    : COCTRLPScrollableOptionsDialog(templateId, nullptr), m_title(title), m_firstBit(firstBit)
{
    templateName = className;
}

CPreferenceWildcardPage::~CPreferenceWildcardPage() = default;

void CPreferenceWildcardPage::CreateControls()
{
    const CRect size = qm::controls::DialogUnits(*this, 0, 0, 330, 66);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int i = 0; i < 4; ++i) {
        const CRect rect = qm::controls::DialogUnits(*this, 7, 4 + i * 15, 316, 12);
        m_boxes[i].Create(kRows[i].caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, rect, this,
                          kRows[i].id);
    }
}

BOOL CPreferenceWildcardPage::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const int32_t wildcards = theConfiguration.m_autoWildcards;
    for (int i = 0; i < 4; ++i) {
        StyleCheckBoxNoBackground(&m_boxes[i]);
        MarkRequiredCheckBox(&m_boxes[i]);
        m_boxes[i].SetCheck((static_cast<uint32_t>(wildcards) & (m_firstBit << i)) != 0 ? 1 : 0);
    }
    return TRUE;
}

BOOL CPreferenceWildcardPage::SaveOptions()
{
    // A page whose window was never made has no boxes to read; it leaves the settings alone and
    // reports success.
    if (!GetSafeHwnd())
        return TRUE;
    uint32_t own = 0, checked = 0;
    for (int i = 0; i < 4; ++i) {
        own |= m_firstBit << i;
        if (m_boxes[i].GetCheck())
            checked |= m_firstBit << i;
    }
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        // With m_firstBit 0x10, own is 0xF0. If the first and third boxes are checked, checked is
        // 0x50, and a field of 0x3C becomes 0x0C | 0x50 = 0x5C.
        fields.m_autoWildcards = static_cast<int32_t>((static_cast<uint32_t>(fields.m_autoWildcards) & ~own) | checked);
    });
    return TRUE;
}

void CPreferenceWildcardPage::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate(m_title), "");
}
