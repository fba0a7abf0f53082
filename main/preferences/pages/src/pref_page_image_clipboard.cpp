/*
 * Edits the footnote that can be added to images copied to the clipboard. OnInitDialog copies the
 * on/off flag and the text from theConfiguration into the controls, and SaveOptions carries both
 * back in a single Change call. Nothing is written between those two points, so edits stay in the
 * controls until SaveOptions runs. A click on the definitions button goes through OnCommand to a
 * help topic and leaves the settings alone.
 */
#include "preferences/pages/pref_page_image_clipboard.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "shell/topic_help_dlg.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kDefinitionsPicture = 734;
constexpr COLORREF kMagenta = 0xFF00FF;
}  // namespace

CPrefPageImageClipboard::CPrefPageImageClipboard() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImageClipboard";
}

CPrefPageImageClipboard::~CPrefPageImageClipboard() = default;

void CPrefPageImageClipboard::CreateControls()
{
    // One converter is kept for the whole layout; every rectangle below is in dialog units, given
    // as left, top, width and height.
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 110);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_enabled.Create("When copying images to the clipboard, add an informational footnote to the image",
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, units(7, 4, 316, 20), this,
                     IDC_FOOTNOTE_ENABLED);
    m_label.Create("Footnote to add to images:", WS_CHILD | WS_VISIBLE, units(7, 28, 200, 10), this,
                   IDC_FOOTNOTE_LABEL);
    // ES_WANTRETURN lets Enter start a new line in the footnote instead of pressing the dialog's
    // default button.
    m_footnote.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN |
                          ES_AUTOVSCROLL,
                      units(7, 40, 250, 64), this, IDC_FOOTNOTE);
    m_definitions.Create("Definitions", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(262, 40, 60, 24), this,
                         IDC_DEFINITIONS);
}

BOOL CPrefPageImageClipboard::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_enabled);
    StyleBoldStatic(&m_label, FALSE, TRUE);
    StyleBitmapButton(&m_definitions, kDefinitionsPicture, kMagenta);
    const CProgramConfigurationFields& store = theConfiguration;
    m_enabled.SetCheck(store.m_clipboardFootnote ? 1 : 0);
    m_footnote.SetWindowText(store.m_clipboardFootnoteText);
    return TRUE;
}

void CPrefPageImageClipboard::OnDefinitions() { CTopicHelpDlg::ShowReplaceableStrings(nullptr); }

BOOL CPrefPageImageClipboard::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_DEFINITIONS) {
        OnDefinitions();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImageClipboard::SaveOptions()
{
    // Without a window there are no controls to read. Returning here keeps the stored footnote,
    // which would otherwise be replaced by whatever a missing control yields.
    if (!GetSafeHwnd())
        return TRUE;
    CString text;
    m_footnote.GetWindowText(text);
    // Blank lines around the footnote would only push it away from the image.
    text.Trim();
    // The check state is reduced to 0 or 1, the same form in which OnInitDialog tests it.
    const int32_t enabled = m_enabled.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_clipboardFootnote = enabled;
        fields.m_clipboardFootnoteText = text;
    });
    return TRUE;
}

void CPrefPageImageClipboard::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Clipboard"), "");
}
