#include "preferences/pages/pref_page_data_entry_auto_match.h"

#include <memory>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/manage_auto_match_dlg.h"
#include "databases/manage_mru_patients_dlg.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "platform/ui/ui_application.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

namespace {

// The editors read their lists while they open, under the wait cursor; the
// user then works with the ordinary one.
template <class Editor>
void ShowListEditor(CWnd* parent)
{
    auto editor = [&] {
        CWaitCursor wait;
        return std::make_unique<Editor>(parent);
    }();
    editor->DoModal();
}

}  // namespace

CPrefPageDataEntry_AutoMatch::CPrefPageDataEntry_AutoMatch()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageDataEntry_AutoMatch", "Auto Match",
          {
              {IDC_ARROW_KEYS, "Allow arrow keys to bring up auto-match pop-ups", &F::m_autoMatchArrowKeys},
              {IDC_QUERY_IDS, "Query - Allow auto-match pop-ups on IDs", &F::m_queryAutoMatchIds, TRUE},
              {IDC_QUERY_LAST_NAMES, "Query - Allow auto-match pop-ups on last names", &F::m_queryAutoMatchLastNames,
               TRUE},
              {IDC_QUERY_FIRST_NAMES, "Query - Allow auto-match pop-ups on first names",
               &F::m_queryAutoMatchFirstNames, TRUE},
              {IDC_QUERY_AFTER_SELECTION, "Query - Automatically query after selection", &F::m_queryAutoProgress, TRUE},
              {IDC_WORKLIST_IDS, "Worklist - Allow auto-match pop-ups on IDs", &F::m_worklistAutoMatchIds, TRUE},
              {IDC_WORKLIST_LAST_NAMES, "Worklist - Allow auto-match pop-ups on last names",
               &F::m_worklistAutoMatchLastNames, TRUE},
              {IDC_WORKLIST_FIRST_NAMES, "Worklist - Allow auto-match pop-ups on first names",
               &F::m_worklistAutoMatchFirstNames, TRUE},
              {IDC_WORKLIST_AFTER_SELECTION, "Worklist - Automatically query after selection",
               &F::m_worklistAutoProgress, TRUE},
          })
{
}

CPrefPageDataEntry_AutoMatch::~CPrefPageDataEntry_AutoMatch() = default;

void CPrefPageDataEntry_AutoMatch::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight() + 2;
    m_characters.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Units(7, top, 150, 120),
                        this, IDC_CHARACTERS);
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_manageAutoMatch.Create("Manage Auto-Match List", kButton, Units(7, top + 20, 168, 40), this,
                             IDC_MANAGE_AUTO_MATCH);
    m_manageMru.Create("Manage MRU List", kButton, Units(168, top + 20, 155, 40), this, IDC_MANAGE_MRU);
}

BOOL CPrefPageDataEntry_AutoMatch::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    const COLORREF face = RGB(0xC0, 0xC0, 0xC0);
    StyleHelpButton(&m_manageAutoMatch, 1163, face, nullptr, FALSE, RGB(255, 0, 255));
    m_manageAutoMatch.SetHelpText(OSPTranslate("Permits the user to edit and modify the auto-match popup list"));
    StyleHelpButton(&m_manageMru, 1163, face, nullptr, FALSE, RGB(255, 0, 255));
    m_manageMru.SetHelpText(OSPTranslate("Permits the user to edit and modify the most-recently-used patient list"));
    for (int count = kFewestCharacters; count <= kMostCharacters; ++count) {
        CString item;
        item.Format(OSPTranslate("Auto-match on %d characters").GetString(), count);
        m_characters.AddString(item);
    }
    const int32_t stored = theConfiguration.m_autoMatchCharacterCount;
    m_characters.SetCurSel(stored >= kFewestCharacters && stored <= kMostCharacters ? stored - kFewestCharacters : -1);
    return TRUE;
}

BOOL CPrefPageDataEntry_AutoMatch::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int choice = m_characters.GetCurSel();
    // No choice stores as the first item would.
    const int32_t count = (choice < 0 ? 0 : choice) + kFewestCharacters;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_autoMatchCharacterCount = count; });
    return TRUE;
}

BOOL CPrefPageDataEntry_AutoMatch::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MANAGE_AUTO_MATCH) {
        ShowListEditor<CManageAutoMatchListDlg>(AfxGetMainWnd());
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MANAGE_MRU) {
        ShowListEditor<CManageMRUPatientListDlg>(nullptr);
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}
