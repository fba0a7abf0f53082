// CFieldPage_ServersToQuery: the last page of the query field list, the
// data sources an image query asks: the local database and every enabled
// DICOM server that offers data retrieval. A tick is no page value: it
// edits the program's data-source selection, which is saved at once, so the
// ticks always show the saved selection.
#pragma once

#include <vector>

#include "configuration/dicom_server_list.h"
#include "controls/color_static.h"
#include "pages/field_page_base.h"
#include "platform/ui/list_ctrl.h"

class CFieldPage_ServersToQuery : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26031;
    static constexpr UINT IDC_CAPTION = 1036;
    static constexpr UINT IDC_SOURCES = 1049;

    explicit CFieldPage_ServersToQuery(CWnd* parent);
    ~CFieldPage_ServersToQuery() override;

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override {}

    void FillList();
    CListCtrl& GetSourceList() { return m_list; }

protected:
    void CreateControls() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnTickChanged(int row, UINT stateImage);

    COCTRLPColorStatic m_caption;
    CListCtrl m_list;
    // The listed servers; a row's item data is its index here plus 1, 0
    // for the local database row.
    std::vector<CDicomServerDefinition> m_servers;
    BOOL m_filling = FALSE;
};

// CFieldPage_ServersToQueryWorklist: the last page of the worklist field
// list, the worklist servers a worklist query asks. Its ticks edit the
// program's worklist server selection, saved at once.
class CFieldPage_ServersToQueryWorklist : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26035;
    static constexpr UINT IDC_CAPTION = 1036;
    static constexpr UINT IDC_SERVERS = 1049;

    explicit CFieldPage_ServersToQueryWorklist(CWnd* parent);
    ~CFieldPage_ServersToQueryWorklist() override;

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override {}

    void FillList();
    CListCtrl& GetServerList() { return m_list; }

protected:
    void CreateControls() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnTickChanged(int row, UINT stateImage);

    COCTRLPColorStatic m_caption;
    CListCtrl m_list;
    // Row item data: index here plus 1; 0 for the placeholder row.
    std::vector<CDicomServerDefinition> m_servers;
    BOOL m_filling = FALSE;
};
