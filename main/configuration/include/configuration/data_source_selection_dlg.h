// CDataSourceSelectionDlg: the user ticks the sources image queries look
// in: the local database and every enabled DICOM server that can be queried.
// OK puts the ticked rows, in row order, into theDataSources and saves it.
#pragma once

#include <vector>

#include "configuration/dicom_server_list.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CDataSourceSelectionDlg : public CDialog {
public:
    static constexpr UINT IDD = 154;
    static constexpr UINT IDC_SOURCE_LIST = 1001;
    static constexpr UINT IDC_SOURCE_LABEL = 1002;

    explicit CDataSourceSelectionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CListCtrl& GetList() { return m_list; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_label;
    CListCtrl m_list;
    CButton m_ok;
    CButton m_cancel;
    // Row n + 1 shows server n; row 0 is the local database.
    std::vector<CDicomServerDefinition> m_servers;
};
