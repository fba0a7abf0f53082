// CPrefPageDatabaseEngine_SQL: "SQL Database Engine*": the SQL plug-in's
// status, its own options and a manual database update. Everything here
// follows the engine page's unsaved choice of the SQL engine; the page
// stores nothing itself.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageDatabaseEngine_SQL : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13092;
    static constexpr UINT IDC_STATUS = 1554;
    static constexpr UINT IDC_SQL_OPTIONS = 1551;
    static constexpr UINT IDC_UPDATE_DATABASE = 1553;

    CPrefPageDatabaseEngine_SQL();
    ~CPrefPageDatabaseEngine_SQL() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL Refresh() override;

    void ShowStatus();
    void UpdateControls();

protected:
    void CreateControls() override;
    void OnSQLOptions();
    void OnUpdateDatabase();

private:
    COCTRLPColorStatic m_status;
    COCTRLPButtonWithHelp m_options;
    COCTRLPButtonWithHelp m_update;
};
