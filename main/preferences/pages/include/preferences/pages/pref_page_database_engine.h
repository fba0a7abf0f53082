// CPrefPageDatabaseEngine: "Database Engine*": which engine keeps the image
// list, the program's own, the SQL plug-in's or both (shared). The unsaved
// choice is what the other database pages follow; they ask it through the
// two free functions below and are refreshed whenever it changes.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageDatabaseEngine : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13083;
    static constexpr UINT IDC_LABEL = 1015;
    static constexpr UINT IDC_ENGINE = 1548;

    CPrefPageDatabaseEngine();
    ~CPrefPageDatabaseEngine() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    BOOL IsOwnEngineSelected() const;
    BOOL IsSQLEngineSelected() const;

protected:
    void CreateControls() override;
    void OnEngineChanged();

private:
    COCTRLPColorStatic m_label;
    CComboBox m_engine;
};

// The engine page's unsaved choice, found by its template: the own engine
// counts as chosen when the page is not there, the SQL engine does not.
BOOL IsOwnEngineSelectedOnEnginePage(COCTRLPScrollableOptionsDialog* page);
BOOL IsSQLEngineSelectedOnEnginePage(COCTRLPScrollableOptionsDialog* page);
