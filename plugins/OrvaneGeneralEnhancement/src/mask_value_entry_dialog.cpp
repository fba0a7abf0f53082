/*
 * Lets the user enter a mask size and, if the caller asks, a factor chosen with a slider. The
 * caller passes starting values to the constructor, runs the dialog, and reads width, height and
 * factor back after IDOK. OnInitDialog builds the editor over the placeholder made by
 * CreateControls and loads those values; OnOK reads them out again and closes only if the size is
 * usable.
 */
#include "orvane_general_enhancement/mask_value_entry_dialog.h"

#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "value_entry_layout.h"

namespace orvane_general_enhancement {

namespace {
constexpr DWORD kControlStyle = 0x52000000;  // child, visible, clip children
constexpr DWORD kSizeOnly = OCTRLP_MASK_SIZE_LABEL | OCTRLP_MASK_SIZE_BOX;
constexpr DWORD kWithFactor = kSizeOnly | OCTRLP_MASK_FACTOR_LABEL | OCTRLP_MASK_FACTOR_SLIDER | OCTRLP_MASK_FACTOR_VALUE;
}  // namespace

CMaskValueEntryDlg::CMaskValueEntryDlg(const char* title, BOOL showFactor, int factorMinimum, int factorMaximum,
                                       int widthIn, int heightIn, int factorIn, CWnd* parent)
    : COCTRLPDialog(IDD, parent), width(widthIn), height(heightIn), factor(factorIn), m_title(title ? title : ""),
      m_showFactor(showFactor), m_factorMinimum(factorMinimum), m_factorMaximum(factorMaximum)
{
}

void CMaskValueEntryDlg::CreateControls()
{
    CreateValueEntryLayout(this, m_place, kPlace, m_ok, m_cancel);
}

BOOL CMaskValueEntryDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetWindowText(m_title);
    m_editor.CreateAtControl(static_cast<int>(kPlace), this, kEditor, kControlStyle, 0,
                             m_showFactor ? kWithFactor : kSizeOnly);
    m_editor.SetMaskSizeEditable(TRUE);
    m_editor.ResetMaskSizes();
    if (m_showFactor) {
        m_editor.SetFactorRange(m_factorMinimum, m_factorMaximum);
        m_editor.SetFactor(factor);
    }
    m_editor.SetMaskSize(width, height);
    return TRUE;
}

void CMaskValueEntryDlg::OnOK()
{
    // Stored before the size is checked, so factor may change while the dialog stays open; read it
    // only after IDOK. Without the factor parts it is a plain 3.
    factor = m_showFactor ? m_editor.GetFactor(3) : 3;
    BOOL invalid = FALSE;
    int w = 0, h = 0;
    m_editor.GetMaskSize(&w, &h, width, height, &invalid);
    // Zero and negative sizes are refused even if the editor did not flag them. Returning without
    // EndDialog keeps the dialog open, with width and height still unchanged.
    if (invalid || w <= 0 || h <= 0) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Mask Size Specified"), "%s",
                             static_cast<const char*>(OSPTranslate(
                                 "An invalid mask size was specified.  Please check the values entered for the "
                                 "various mask sizes before clicking on the 'OK' button.")));
        return;
    }
    width = w;
    height = h;
    EndDialog(IDOK);
}

}  // namespace orvane_general_enhancement
