/*
 * Asks for one whole number with a labelled slider. The caller gives the limits and a starting
 * value, and reads value back after IDOK; Cancel leaves it as it was. OnInitDialog places the
 * editor over the placeholder from CreateControls, and OnOK fetches the position. Scaling to
 * fractions is left to the caller.
 */
#include "orvane_general_enhancement/slider_value_entry_dialog.h"

#include "value_entry_layout.h"

namespace orvane_general_enhancement {

namespace {
constexpr DWORD kSliderEntryControlStyle = 0x52000000;  // child, visible, clip children
constexpr UINT kAllParts = COCTRLPSliderValueEntry::kLabel | COCTRLPSliderValueEntry::kSlider |
                           COCTRLPSliderValueEntry::kValueEdit | COCTRLPSliderValueEntry::kRangeText;
}  // namespace

CSliderValueEntryDlg::CSliderValueEntryDlg(const char* title, const char* label, int minimum, int maximum,
                                           int valueIn, CWnd* parent)
    : COCTRLPDialog(IDD, parent), value(valueIn), m_title(title ? title : ""), m_label(label ? label : ""),
      m_minimum(minimum), m_maximum(maximum)
{
}

void CSliderValueEntryDlg::CreateControls()
{
    CreateValueEntryLayout(this, m_place, kPlace, m_ok, m_cancel);
}

BOOL CSliderValueEntryDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetWindowText(m_title);
    m_editor.SetLabel(m_label);
    m_editor.CreateInPlace(kPlace, this, kEditor, kSliderEntryControlStyle, 0, kAllParts);
    // The range goes in before the position, so the starting value is set against the caller's
    // limits.
    m_editor.SetRange(m_minimum, m_maximum);
    m_editor.SetPosition(value);
    return TRUE;
}

void CSliderValueEntryDlg::OnOK()
{
    value = m_editor.GetPosition(value);
    EndDialog(IDOK);
}

}  // namespace orvane_general_enhancement
