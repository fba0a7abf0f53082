/*
 * Builds the preferences page for searching the local database: how far wildcards go, whether the
 * fast search is used and whether other patient IDs are searched too. CreateControls makes the
 * child windows, OnInitDialog styles them and fills them from theConfiguration, and SaveOptions
 * writes the three values back in one Change. In between, the user's choices live only in the
 * controls.
 */
#include "preferences/pages/pref_page_database_wildcarding.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr COLORREF kDatabaseWildcardingNavy = RGB(0, 0, 128);
}  // namespace

CPrefPageDatabase_Wildcarding::CPrefPageDatabase_Wildcarding() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabase_Wildcarding";
}

CPrefPageDatabase_Wildcarding::~CPrefPageDatabase_Wildcarding() = default;

void CPrefPageDatabase_Wildcarding::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 96);
    // SWP_NOMOVE and SWP_NOZORDER make SetWindowPos ignore the zero position and the null window,
    // so only the size changes.
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_wildcardLabel.Create("Wildcard Support*:", WS_CHILD | WS_VISIBLE, units(7, 6, 80, 10), this, IDC_WILDCARD_LABEL);
    // For a drop-down combo box the height covers the opened list as well, so these 60 units don't
    // run into the check box that starts at 22.
    m_wildcard.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(90, 4, 160, 60), this,
                      IDC_WILDCARD);
    m_fastSearching.Create("Use fast database searching", kCheckBox, units(7, 22, 316, 12), this, IDC_FAST_SEARCHING);
    m_fastSearchingNote.Create("Fast searching reduces the amount of time required to search through the local "
                               "database but limits the number of fields that can be searched on.",
                               WS_CHILD | WS_VISIBLE, units(17, 35, 306, 18), this, IDC_FAST_SEARCHING_NOTE);
    m_otherIds.Create("When searching for images, also search 'Other Patient IDs' for matching Patient IDs", kCheckBox,
                      units(7, 56, 316, 12), this, IDC_OTHER_IDS);
    m_otherIdsNote.Create("This option will search Other Patient IDs for matching ID numbers but makes querying for "
                          "images take longer. ",
                          WS_CHILD | WS_VISIBLE, units(17, 69, 306, 18), this, IDC_OTHER_IDS_NOTE);
}

BOOL CPrefPageDatabase_Wildcarding::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_wildcardLabel, FALSE, TRUE);
    StyleCheckBox(&m_fastSearching);
    StyleCheckBox(&m_otherIds);
    for (COCTRLPColorStatic* note : {&m_fastSearchingNote, &m_otherIdsNote}) {
        StyleNormalStatic(note, FALSE, FALSE);
        note->SetColorAndWeight(kDatabaseWildcardingNavy, FALSE);
        note->SetWordBreak(TRUE);
    }
    // The box has no CBS_SORT, so an entry's index is its place in this list, and that index is
    // the stored value: 0 for simple, 1 for complex. Reordering the entries would change what
    // saved settings mean.
    for (const char* item : {"Simple (fastest lookups)", "Complex (slowest lookups)"})
        m_wildcard.AddString(OSPTranslate(item));
    m_wildcard.SetCurSel(theConfiguration.m_wildcardSupport);
    m_fastSearching.SetCheck(theConfiguration.m_useFastDatabaseSearching ? 1 : 0);
    m_otherIds.SetCheck(theConfiguration.m_searchOtherPatientIds ? 1 : 0);
    return TRUE;
}

BOOL CPrefPageDatabase_Wildcarding::SaveOptions()
{
    // Without a window there are no controls to read, so the stored values stay as they are and
    // the save counts as done.
    if (!GetSafeHwnd())
        return TRUE;
    // GetCurSel gives -1 when nothing is selected, for instance after a stored index outside the
    // list; that is saved as 0, the simple lookup.
    const int wildcard = m_wildcard.GetCurSel() < 0 ? 0 : m_wildcard.GetCurSel();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_wildcardSupport = wildcard;
        fields.m_useFastDatabaseSearching = m_fastSearching.GetCheck() ? 1 : 0;
        fields.m_searchOtherPatientIds = m_otherIds.GetCheck() ? 1 : 0;
    });
    return TRUE;
}

void CPrefPageDatabase_Wildcarding::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Database Searching"), "");
}
