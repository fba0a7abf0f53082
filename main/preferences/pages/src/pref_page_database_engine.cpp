/*
 * Lets the user choose the database engine and tells other preference pages which engines are
 * chosen. The list is the working state: entry 0 is the own engine, 1 the SQL engine, 2 both. The
 * stored form is a bit mask, which only SaveOptions writes. Once the list exists the two query
 * methods answer from it, so dependent pages follow a choice that is not saved yet; before that
 * they read the mask. A change of choice refreshes the dependent pages, which can ask back through
 * the two free functions at the end.
 */
#include "preferences/pages/pref_page_database_engine.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "databases/sql_interface.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The pages that follow the engine choice, in the order they are told.
constexpr int kOwnEnginePage = 13091;
constexpr int kSqlEnginePage = 13092;
constexpr int kMultipleDatabasePage = 13084;
constexpr int kEasyCreationPage = 13094;
constexpr int kDatabaseClearingPage = 13122;

// Bits of the stored mask, not list positions: entry 0 is stored as 1, entry 1 as 2, and entry 2
// as 1 | 2 = 3.
constexpr int kOwnEngine = 1;
constexpr int kSqlEngine = 2;

}  // namespace

CPrefPageDatabaseEngine::CPrefPageDatabaseEngine() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabaseEngine";
}

CPrefPageDatabaseEngine::~CPrefPageDatabaseEngine() = default;

void CPrefPageDatabaseEngine::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 24);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_label.Create("What database engine should be used?", WS_CHILD | WS_VISIBLE, units(7, 4, 150, 14), this,
                   IDC_LABEL);
    m_engine.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(160, 4, 160, 60), this,
                    IDC_ENGINE);
}

BOOL CPrefPageDatabaseEngine::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleBoldStatic(&m_label, FALSE, TRUE);
    // The order fixes what positions 0, 1 and 2 mean in the query methods and in SaveOptions. The
    // list is created without CBS_SORT, so translated captions keep this order.
    for (const char* item : {"Orvane Database", "SQL Database", "Orvane and SQL Databases"})
        m_engine.AddString(OSPTranslate(item));
    if (CSQLInterface::IsPluginPresent()) {
        const int stored = theConfiguration.m_databaseEngines;
        // Both bits have to be tested first, since a mask of 3 also passes the SQL test below. A
        // mask of 3 selects entry 2, a mask of 2 entry 1, and 1 or 0 entry 0.
        if ((stored & (kOwnEngine | kSqlEngine)) == (kOwnEngine | kSqlEngine))
            m_engine.SetCurSel(2);
        else
            m_engine.SetCurSel((stored & kSqlEngine) != 0 ? 1 : 0);
    } else {
        m_engine.SetCurSel(0);
        m_engine.EnableWindow(FALSE);
    }
    // SetCurSel sends no CBN_SELCHANGE, so the dependent pages must be told of the initial choice
    // by hand.
    OnEngineChanged();
    return TRUE;
}

void CPrefPageDatabaseEngine::OnEngineChanged()
{
    for (int page : {kOwnEnginePage, kSqlEnginePage, kMultipleDatabasePage, kEasyCreationPage, kDatabaseClearingPage})
        RefreshPage(page);
}

BOOL CPrefPageDatabaseEngine::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == IDC_ENGINE) {
        OnEngineChanged();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// A mask with neither bit set counts as the own engine: 0 and 1 give TRUE through the second test,
// 3 through the first, and 2 gives FALSE.
BOOL CPrefPageDatabaseEngine::IsOwnEngineSelected() const
{
    if (m_engine.GetSafeHwnd()) {
        const int choice = m_engine.GetCurSel();
        return choice == 0 || choice == 2;
    }
    if (!CSQLInterface::IsPluginPresent())
        return TRUE;
    const int stored = theConfiguration.m_databaseEngines;
    return (stored & (kOwnEngine | kSqlEngine)) == (kOwnEngine | kSqlEngine) || (stored & kSqlEngine) == 0;
}

BOOL CPrefPageDatabaseEngine::IsSQLEngineSelected() const
{
    if (m_engine.GetSafeHwnd()) {
        const int choice = m_engine.GetCurSel();
        return choice == 1 || choice == 2;
    }
    // A stored SQL bit counts for nothing without the plug-in; together with the same test in
    // IsOwnEngineSelected this leaves the own engine as the one answer.
    if (!CSQLInterface::IsPluginPresent())
        return FALSE;
    return (theConfiguration.m_databaseEngines & kSqlEngine) != 0;
}

BOOL CPrefPageDatabaseEngine::SaveOptions()
{
    // Without the plug-in the list is disabled and shows the own engine
    // whatever is stored; storing that would switch every workstation of the
    // shared file off the SQL engine because this one lacks the plug-in.
    if (!GetSafeHwnd() || !m_engine.IsWindowEnabled())
        return TRUE;
    const int choice = m_engine.GetCurSel();
    // No selection (-1) falls through to the own engine, so the mask written here is never 0.
    const int engines = choice == 2 ? kOwnEngine | kSqlEngine : choice == 1 ? kSqlEngine : kOwnEngine;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_databaseEngines = engines; });
    return TRUE;
}

void CPrefPageDatabaseEngine::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Database Engine*"), "");
}

namespace {

// Null when there is no page to start from, when no engine page is found, or when the page found
// has another type. Both callers then answer as if the own engine alone were chosen.
CPrefPageDatabaseEngine* FindEnginePage(COCTRLPScrollableOptionsDialog* page)
{
    return page ? dynamic_cast<CPrefPageDatabaseEngine*>(page->FindPage(CPrefPageDatabaseEngine::IDD)) : nullptr;
}

}  // namespace

BOOL IsOwnEngineSelectedOnEnginePage(COCTRLPScrollableOptionsDialog* page)
{
    const CPrefPageDatabaseEngine* engine = FindEnginePage(page);
    return engine ? engine->IsOwnEngineSelected() : TRUE;
}

BOOL IsSQLEngineSelectedOnEnginePage(COCTRLPScrollableOptionsDialog* page)
{
    const CPrefPageDatabaseEngine* engine = FindEnginePage(page);
    return engine ? engine->IsSQLEngineSelected() : FALSE;
}
