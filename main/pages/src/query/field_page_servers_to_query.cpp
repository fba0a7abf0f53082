/*
 * Two query-page fields let the user tick which sources a query goes to: the local database and
 * the retrieval servers in one, the worklist servers in the other. FillList builds the rows from
 * the configured server definitions and gives each server row a number, counted from 1, that leads
 * back into m_servers; 0 marks the row that is no server. A tick comes in through OnNotify, goes
 * to OnTickChanged, and there changes the shared selection object, which is saved at once. While
 * FillList runs, m_filling keeps its own check marks from being taken for the user's.
 */
#include "pages/field_page_servers_to_query.h"

#include "capture/worklist_server_list.h"
#include "capture/worklist_server_selection_dlg.h"
#include "configuration/data_source_selection_dlg.h"
#include "configuration/data_sources.h"
#include "configuration/database_name_reader.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

CFieldPage_ServersToQuery::CFieldPage_ServersToQuery(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_ServersToQuery";
}

CFieldPage_ServersToQuery::~CFieldPage_ServersToQuery() = default;

void CFieldPage_ServersToQuery::CreateControls()
{
    SizePage(5, 262);
    m_caption.Create("Sources To Be Queried:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                  Units(90, 1, 170, 72), this, IDC_SOURCES);
}

BOOL CFieldPage_ServersToQuery::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleNormalStatic(&m_caption, FALSE, FALSE);
    m_caption.background.Assign(background);
    FillList();
    return TRUE;
}

// The list is built again from nothing, so the ticks shown come from theDataSources and not from
// what the rows held before.
BOOL CFieldPage_ServersToQuery::Refresh()
{
    FillList();
    return TRUE;
}

void CFieldPage_ServersToQuery::FillList()
{
    // Without a list window there is nothing to fill, and the flag below is left alone.
    if (!m_list.GetSafeHwnd())
        return;
    // Inserting rows and setting checks makes the list view send LVN_ITEMCHANGED while this method
    // is still running. The flag makes OnTickChanged ignore those; without it a refresh would edit
    // and save the data sources row by row.
    m_filling = TRUE;
    // Rows and columns go; the check boxes are set up again with the columns.
    OSPListDeleteAll(&m_list);
    OSPListSetCheckBoxes(&m_list);
    m_list.InsertColumn(0, OSPTranslate("Data Source"));
    m_list.InsertColumn(1, OSPTranslate("Notes"));
    const CString folder = theConfiguration.GetDatabaseFolder(TRUE);
    CString notes;
    notes.Format("'%s'  Path = '%s'", ReadConfiguredDatabaseName(folder).GetString(), folder.GetString());
    const int local = m_list.InsertItem(0, kLocalDatabaseSourceName);
    m_list.SetItemText(local, 1, notes);
    // Row data 0 stands for the local database. Servers are numbered from 1, so OnTickChanged can
    // tell the two apart without comparing names.
    m_list.SetItemData(local, 0);
    m_list.SetCheck(local, theDataSources.Find(kLocalDatabaseSourceName) >= 0);
    // Emptied together with the rows, because the row data are positions in this vector and the
    // two must match.
    m_servers.clear();
    for (const CDicomServerDefinition& server : GetDicomServerList().GetDefinitions()) {
        if (!server.enabled || !server.IsRetrievalServer())
            continue;
        // The server is added before its row is numbered, so size() is already its number counted
        // from 1: the first server shown gets 1 and stands at m_servers[0].
        m_servers.push_back(server);
        const int row = m_list.InsertItem(m_list.GetItemCount(), server.name);
        m_list.SetItemData(row, m_servers.size());
        if (server.autoDiscovered)
            m_list.SetItemText(row, 1, OSPTranslate("Auto Discovered"));
        m_list.SetCheck(row, theDataSources.Find(server.name) >= 0);
    }
    OSPListAutoSizeColumns(&m_list, 40, 0);
    m_filling = FALSE;
}

// The list can be used only when both the caller and the configuration allow it. The first
// argument has no effect here.
void CFieldPage_ServersToQuery::EnableFields(BOOL, BOOL enable)
{
    const BOOL on = enable && theConfiguration.m_allowServerAndDatabaseSelectionChanges != 0;
    m_list.EnableWindow(on);
    EnableCaption(m_caption, on);
}

void CFieldPage_ServersToQuery::OnTickChanged(int row, UINT stateImage)
{
    // In a list view with check boxes, state image 1 is an empty box and 2 a ticked one; other
    // values say nothing about a tick. Changes made by FillList stop here too.
    if (m_filling || row < 0 || (stateImage != 1 && stateImage != 2))
        return;
    const DWORD_PTR data = m_list.GetItemData(row);
    const BOOL ticked = stateImage == 2;
    if (data == 0) {
        if (ticked) {
            // Find runs first so that ticking a source that is already selected does not add it a
            // second time.
            if (theDataSources.Find(kLocalDatabaseSourceName) < 0)
                theDataSources.AddLocalDatabase();
        } else {
            theDataSources.RemoveLocalDatabase();
        }
    } else if (data <= m_servers.size()) {
        // The number counts from 1, so data 3 names m_servers[2]. The bound tested above keeps the
        // index inside the vector.
        const CString& name = m_servers[data - 1].name;
        if (ticked) {
            if (theDataSources.Find(name) < 0)
                theDataSources.AddServer(name);
        } else {
            theDataSources.Remove(name);
        }
    } else {
        // A number beyond m_servers belongs to no known server; nothing has changed, so the save
        // below is skipped.
        return;
    }
    // A failed save keeps the change in memory; the page does not report it.
    theDataSources.Save();
}

BOOL CFieldPage_ServersToQuery::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Notification structures begin with an NMHDR, so the sender and code can be read before the
    // larger structure is known.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_SOURCES) {
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // The state image index sits in bits 12 to 15 of the item state: 0x2000 shifted right
            // by 12 gives 2, a ticked box. A change whose new state has those bits at zero, such
            // as plain focus, does not reach OnTickChanged.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_STATEIMAGEMASK))
                OnTickChanged(change->iItem, (change->uNewState & LVIS_STATEIMAGEMASK) >> 12);
            if (result)
                *result = 0;
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            // The dialog obeys the same switch that EnableFields uses for the ticks. After OK the
            // list is built again, since the selection may have changed in the dialog.
            if (theConfiguration.m_allowServerAndDatabaseSelectionChanges) {
                CDataSourceSelectionDlg dialog(this);
                if (dialog.DoModal() == IDOK)
                    FillList();
            }
            if (result)
                *result = 0;
            return TRUE;
        }
    }
    return CFieldPage_BASE::OnNotify(wParam, lParam, result);
}

CFieldPage_ServersToQueryWorklist::CFieldPage_ServersToQueryWorklist(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_ServersToQueryWorklist";
}

CFieldPage_ServersToQueryWorklist::~CFieldPage_ServersToQueryWorklist() = default;

void CFieldPage_ServersToQueryWorklist::CreateControls()
{
    SizePage(5, 262);
    m_caption.Create("Servers To Be Queried:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                  Units(90, 1, 170, 72), this, IDC_SERVERS);
}

BOOL CFieldPage_ServersToQueryWorklist::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleNormalStatic(&m_caption, FALSE, FALSE);
    m_caption.background.Assign(background);
    FillList();
    return TRUE;
}

BOOL CFieldPage_ServersToQueryWorklist::Refresh()
{
    FillList();
    return TRUE;
}

void CFieldPage_ServersToQueryWorklist::FillList()
{
    if (!m_list.GetSafeHwnd())
        return;
    // Set before the first row goes in, for the same reason as in the data source list:
    // OnTickChanged must not save while the rows are being made.
    m_filling = TRUE;
    qm::capture::WorklistServerList& selection = qm::capture::theWorklistServerList();
    // Done before any row is made, because the ticks below are read from this selection.
    selection.ReloadIfChanged();
    OSPListDeleteAll(&m_list);
    OSPListSetCheckBoxes(&m_list);
    m_list.InsertColumn(0, OSPTranslate("Worklist Server"));
    m_list.InsertColumn(1, OSPTranslate("Notes"));
    m_servers.clear();
    for (const CDicomServerDefinition& server : GetDicomServerList().GetDefinitions()) {
        // typeFlags is a bit mask, so a server that has other bits set as well is still listed as
        // long as the Worklist bit is there.
        if (!server.enabled || !(server.typeFlags & CDicomServerDefinition::Worklist))
            continue;
        m_servers.push_back(server);
        const int row = m_list.InsertItem(m_list.GetItemCount(), server.name);
        m_list.SetItemData(row, m_servers.size());
        if (server.autoDiscovered)
            m_list.SetItemText(row, 1, OSPTranslate("Auto Discovered"));
        m_list.SetCheck(row, selection.Find(server.name));
    }
    // With no server to show, one row of text takes the place of the list. Its data 0 makes
    // OnTickChanged drop a tick on it, so the text cannot become a server name in the selection.
    if (m_servers.empty()) {
        const int row = m_list.InsertItem(0, OSPTranslate("<No Worklist Servers Specified>"));
        m_list.SetItemData(row, 0);
    }
    OSPListAutoSizeColumns(&m_list, 40, 0);
    m_filling = FALSE;
}

void CFieldPage_ServersToQueryWorklist::EnableFields(BOOL, BOOL enable)
{
    const BOOL on = enable && theConfiguration.m_allowServerAndDatabaseSelectionChanges != 0;
    m_list.EnableWindow(on);
    EnableCaption(m_caption, on);
}

void CFieldPage_ServersToQueryWorklist::OnTickChanged(int row, UINT stateImage)
{
    if (m_filling || row < 0 || (stateImage != 1 && stateImage != 2))
        return;
    const DWORD_PTR data = m_list.GetItemData(row);
    if (data == 0 || data > m_servers.size())
        return;  // the placeholder row
    qm::capture::WorklistServerList& selection = qm::capture::theWorklistServerList();
    const CString& name = m_servers[data - 1].name;
    if (stateImage == 2) {
        // Add runs only for a name that is not selected yet, which keeps a name from standing in
        // the selection twice.
        if (!selection.Find(name))
            selection.Add(name);
    } else {
        selection.Remove(name);
    }
    // A failed save keeps the change in memory; the page does not report it.
    selection.Save();
}

BOOL CFieldPage_ServersToQueryWorklist::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_SERVERS) {
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_STATEIMAGEMASK))
                OnTickChanged(change->iItem, (change->uNewState & LVIS_STATEIMAGEMASK) >> 12);
            if (result)
                *result = 0;
            return TRUE;
        }
        if (header->code == NM_DBLCLK) {
            if (theConfiguration.m_allowServerAndDatabaseSelectionChanges) {
                // The dialog works on the same selection object that FillList reads, so filling
                // the list after OK shows its result.
                qm::capture::CWorklistServerSelectionDlg dialog(qm::capture::theWorklistServerList(), this);
                if (dialog.DoModal() == IDOK)
                    FillList();
            }
            if (result)
                *result = 0;
            return TRUE;
        }
    }
    return CFieldPage_BASE::OnNotify(wParam, lParam, result);
}
