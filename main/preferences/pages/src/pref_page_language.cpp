/*
 * Shows the available language files in a sorted list and switches to one as soon as it is
 * selected. A selection is stored in theConfiguration, loaded into the translator and then
 * reported in the note beside the list, so the later save step has nothing left to do. The list
 * entries refer to m_files by index, so m_files must not be refreshed without refilling the list.
 */
#include "preferences/pages/pref_page_language.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr const char* kNote =
    "NOTE:\nThe language displayed by this interface will not be displayed in a new language until the next time you "
    "restart this application.";

}  // namespace

CPrefPageLanguage::CPrefPageLanguage() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageLanguage";
}

CPrefPageLanguage::~CPrefPageLanguage() = default;

void CPrefPageLanguage::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 96);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_languages.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_SORT | LBS_NOTIFY,
                       units(7, 4, 120, 88), this, IDC_LANGUAGES);
    m_note.Create(kNote, WS_CHILD | WS_VISIBLE, units(134, 4, 190, 88), this, IDC_NOTE);
}

BOOL CPrefPageLanguage::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_note, FALSE, FALSE);
    m_files.Refresh();
    for (INT_PTR i = 0; i < m_files.GetCount(); ++i) {
        const int entry = m_languages.AddString(m_files.GetLanguageName(i));
        // LBS_SORT places entries by name, so the index into m_files is kept as item data rather
        // than taken from the position.
        m_languages.SetItemData(entry, static_cast<DWORD_PTR>(i));
    }
    ShowLanguageNote();
    return TRUE;
}

// Rebuilds the whole note from the translator and theConfiguration, so both must already hold the
// new language when this is called after a selection.
void CPrefPageLanguage::ShowLanguageNote()
{
    CString current;
    current.Format(OSPTranslate("\n\nCurrent language file: %s").GetString(),
                   theConfiguration.m_languageFile.GetString());
    m_note.SetTextNow(OSPTranslate(kNote) + current);
    m_note.UpdateWindow();
}

void CPrefPageLanguage::OnLanguageSelected()
{
    CWaitCursor wait;
    const int entry = m_languages.GetCurSel();
    if (entry < 0)
        return;
    const INT_PTR index = static_cast<INT_PTR>(m_languages.GetItemData(entry));
    // The item data is checked before use because GetItemData reports an error as -1, and GetPath
    // needs an index that exists in m_files.
    if (index < 0 || index >= m_files.GetCount())
        return;
    const CString path = m_files.GetPath(index);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_languageFile = path; });
    // Loading comes before ShowLanguageNote so that the note is translated with the file just
    // chosen.
    OSPGetTranslator().LoadLanguageFile(path);
    ShowLanguageNote();
}

BOOL CPrefPageLanguage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The list box sends this notification because it was created with LBS_NOTIFY. Other commands
    // go to the base class.
    if (LOWORD(wParam) == IDC_LANGUAGES && HIWORD(wParam) == LBN_SELCHANGE) {
        OnLanguageSelected();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// The choice was stored when it was made.
BOOL CPrefPageLanguage::SaveOptions() { return TRUE; }

void CPrefPageLanguage::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Language"), "");
}
