/*
 * Shows the state of the SQL plug-in and gives access to its options dialog and to a manual
 * database update. The page keeps no settings of its own: its buttons act at once through the SQL
 * interface of the image database, and the status text is read again after each action. Whether
 * the controls are usable follows the choice on the engine page, while the status text depends on
 * the plug-in being present.
 */
#include "preferences/pages/pref_page_database_engine_sql.h"

#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "databases/image_database.h"
#include "databases/sql_interface.h"
#include "platform/ui/cursor.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility/version_info.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kOptionsPicture = 134;
constexpr UINT kDatabaseEngineSqlUpdatePicture = 13065;
constexpr COLORREF kDatabaseEngineSqlButtonTransparent = 0xC0C0C0;
constexpr COLORREF kDatabaseEngineSqlNavy = RGB(0, 0, 128);
}  // namespace

CPrefPageDatabaseEngine_SQL::CPrefPageDatabaseEngine_SQL() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabaseEngine_SQL";
}

CPrefPageDatabaseEngine_SQL::~CPrefPageDatabaseEngine_SQL() = default;

void CPrefPageDatabaseEngine_SQL::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 80);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_status.Create("", WS_CHILD | WS_VISIBLE, units(7, 4, 316, 30), this, IDC_STATUS);
    m_options.Create("SQL Options", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(7, 38, 150, 36), this, IDC_SQL_OPTIONS);
    m_update.Create("Update Database", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(166, 38, 150, 36), this,
                    IDC_UPDATE_DATABASE);
}

BOOL CPrefPageDatabaseEngine_SQL::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_status, FALSE, FALSE);
    m_status.SetColorAndWeight(kDatabaseEngineSqlNavy, FALSE);
    m_status.SetWordBreak(TRUE);
    m_options.SetBitmap(kOptionsPicture, kDatabaseEngineSqlButtonTransparent);
    m_options.SetHelpText(OSPTranslate("Access the SQL database extension options"));
    m_update.SetBitmap(kDatabaseEngineSqlUpdatePicture, kDatabaseEngineSqlButtonTransparent);
    m_update.SetHelpText(OSPTranslate("Performs a manual database update"));
    ShowStatus();
    UpdateControls();
    return TRUE;
}

// The interface is asked for its descriptions only when the plug-in is present. The text then has
// the plug-in's file version on top, followed by the database and the options description.
void CPrefPageDatabaseEngine_SQL::ShowStatus()
{
    CString text;
    if (CSQLInterface::IsPluginPresent()) {
        CSQLInterface& sql = theImageDatabase.GetSQLInterface();
        text.Format("%s\n%s\n%s", OSPGetFileVersionText(CSQLInterface::GetPluginPath()).GetString(),
                    sql.GetDatabaseDescription().GetString(), sql.GetOptionsDescription().GetString());
    } else {
        text = OSPTranslate("Extension is not available");
    }
    // Carriage returns are dropped so that line breaks inside the descriptions become plain
    // newlines, like those of the format above.
    text.Remove('\r');
    m_status.SetTextNow(text);
}

void CPrefPageDatabaseEngine_SQL::UpdateControls()
{
    // The choice on the engine page counts even before it is saved; without such a page the answer
    // is FALSE and the controls are disabled.
    const BOOL sql = IsSQLEngineSelectedOnEnginePage(this);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_status, &m_options, &m_update})
        control->EnableWindow(sql);
}

// Only the enabled state is renewed. The engine choice does not alter the status text, so the
// plug-in is not asked again.
BOOL CPrefPageDatabaseEngine_SQL::Refresh()
{
    UpdateControls();
    return TRUE;
}

void CPrefPageDatabaseEngine_SQL::OnSQLOptions()
{
    CSQLInterface& sql = theImageDatabase.GetSQLInterface();
    // The options are opened only after the plug-in has loaded. The window handle crosses this
    // call as a plain integer.
    if (sql.Load())
        sql.DisplayOptions(reinterpret_cast<uintptr_t>(GetSafeHwnd()), theImageDatabase.GetLocalImages());
    // Shown again whatever happened, as the options dialog may have changed what the descriptions
    // say.
    ShowStatus();
}

void CPrefPageDatabaseEngine_SQL::OnUpdateDatabase()
{
    if (OSPMessageBoxYesNo(OSPTranslate("Update Patient Database"), "%s",
                           OSPTranslate("Are you sure that you want to update the patient database?  This option "
                                        "could take several minutes to complete.")
                               .GetString())) {
        // Lives only in this block, so the normal pointer is back before the status is read.
        // Answering No skips the block but still refreshes the status.
        CWaitCursor wait;
        theImageDatabase.GetSQLInterface().UpdateDatabase();
    }
    ShowStatus();
}

BOOL CPrefPageDatabaseEngine_SQL::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SQL_OPTIONS) {
        OnSQLOptions();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_UPDATE_DATABASE) {
        OnUpdateDatabase();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// There is nothing to collect here, so the page never holds up the closing of the preferences.
BOOL CPrefPageDatabaseEngine_SQL::SaveOptions() { return TRUE; }

void CPrefPageDatabaseEngine_SQL::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("SQL Database Engine*"), "");
}
