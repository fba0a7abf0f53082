/*
 * Lets the user tick which data sources are queried. OnInitDialog fills the list from the local
 * database and the enabled retrieval servers, with ticks taken from theDataSources as it stands in
 * memory; OnOK rebuilds theDataSources from the ticks and saves it. Row 0 is the local database
 * and row n is m_servers[n - 1], so rows and m_servers must keep the same order.
 */
#include "configuration/data_source_selection_dlg.h"

#include <QWidget>

#include "configuration/data_sources.h"
#include "configuration/database_name_reader.h"
#include "configuration/program_configuration.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CDataSourceSelectionDlg::CDataSourceSelectionDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Data Sources");
}

void CDataSourceSelectionDlg::CreateControls()
{
    m_label.Create("Data Sources and DICOM Servers That Should Be Queried", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10),
                   this, IDC_SOURCE_LABEL);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT, CRect(0, 0, 10, 10), this,
                  IDC_SOURCE_LIST);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_label, 0, 0);
    layout.Add(&m_list, 1, 0);
    // The list's row takes the extra height when the dialog grows; the label and the buttons keep
    // theirs.
    layout.SetRowStretch(1, 1);
    layout.AddButtonRow(2, {&m_ok, &m_cancel});
}

BOOL CDataSourceSelectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the current settings.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not change anything.").GetString()));
    OSPListSetCheckBoxes(&m_list);
    // Each heading goes in after the last column, which fixes the column numbers 0 to 4 used
    // below. The headings are added after OSPTranslateWindow has run, so they are translated one
    // by one here.
    for (const char* heading : {"Data Source", "Server AE Title", "Client AE Title", "IP Address (Port)", "Notes"})
        m_list.InsertColumn(m_list.GetColumnCount(), OSPTranslate(heading));

    const CString folder = theConfiguration.GetDatabaseFolder(TRUE);
    CString notes;
    notes.Format("'%s'  Path = '%s'", ReadConfiguredDatabaseName(folder).GetString(), folder.GetString());
    m_list.InsertItem(0, kLocalDatabaseSourceName);
    m_list.SetItemText(0, 4, notes);
    m_list.SetCheck(0, theDataSources.Find(kLocalDatabaseSourceName) >= 0);

    m_servers.clear();
    for (const CDicomServerDefinition& server : GetDicomServerList().GetDefinitions()) {
        // Servers left out here get no row. As OnOK starts from an empty list, an entry for such a
        // server is dropped when the user accepts.
        if (!server.enabled || !server.IsRetrievalServer())
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), server.name);
        m_list.SetItemText(row, 1, server.aeTitle);
        m_list.SetItemText(row, 2, server.clientAeTitle);
        CString address;
        address.Format("%s (%lu)", server.host.GetString(), static_cast<unsigned long>(server.port));
        m_list.SetItemText(row, 3, address);
        if (server.autoDiscovered)
            m_list.SetItemText(row, 4, OSPTranslate("Auto Discovered"));
        m_list.SetCheck(row, theDataSources.Find(server.name) >= 0);
        // Added in step with the rows, so that OnOK can find the server by row number: row 3 is
        // m_servers[2].
        m_servers.push_back(server);
    }
    // Sizing comes after the rows are filled, so that their texts can count towards the widths.
    OSPListAutoSizeColumns(&m_list, 40, 24);
    // Wide enough for the columns of a typical server row.
    SetWindowPos(nullptr, 0, 0, 760, 320, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CDataSourceSelectionDlg::OnOK()
{
    // The choice is rebuilt from nothing, which also removes the entries whose rows were unticked.
    // Until this point theDataSources is untouched, so Cancel has nothing to undo.
    theDataSources.Clear();
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (!m_list.GetCheck(row))
            continue;
        if (row == 0)
            theDataSources.AddLocalDatabase();
        else
            theDataSources.AddServer(m_servers[static_cast<size_t>(row - 1)].name);
    }
    theDataSources.Save();
    EndDialog(IDOK);
}
