/*
 * Shows the DICOM storage servers in a check list and reads the user's choices back. The columns
 * are prepared once, then the rows are filled, and the later walk finds each server through the
 * index stored with its row. That index refers to theDicomServers, so the server list must not
 * change between filling and walking.
 */
#include "preferences/storage_server_rows.h"

#include "dicom_client/server_list.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

void PrepareStorageServerList(CListCtrl& list)
{
    OSPListSetCheckBoxes(&list);
    int column = 0;
    // The order of headings fixes the column numbers 1 to 4 used when the rows are filled.
    for (const char* heading : {"Server", "Server AE Title", "Client AE Title", "IP Address (Port)",
                                "Forwarding Restrictions"})
        list.InsertColumn(column++, OSPTranslate(heading));
}

void FillStorageServerRows(CListCtrl& list, const std::function<BOOL(const CKoDicomServerEntry&)>& checked)
{
    list.DeleteAllItems();
    const DicomServerList& servers = theDicomServers();
    for (int i = 0; i < servers.GetCount(); ++i) {
        const CKoDicomServerEntry* server = servers.GetAt(i);
        if (!server || !server->IsStorageServer())
            continue;
        const int row = list.InsertItem(list.GetItemCount(), server->m_name);
        // Row and server index can differ because other servers are skipped: if just servers 0 and
        // 2 store images, row 1 holds index 2.
        list.SetItemData(row, static_cast<DWORD_PTR>(i));
        list.SetCheck(row, checked(*server));
        list.SetItemText(row, 1, server->m_serverAeTitle);
        list.SetItemText(row, 2, server->m_clientAeTitle);
        CString address;
        address.Format("%s (%lu)", server->m_host.GetString(), static_cast<unsigned long>(server->m_port));
        list.SetItemText(row, 3, address);
        CString restrictions = OSPTranslate("None");
        if (!server->m_routingRules.empty())
            restrictions.Format(OSPTranslateFormat("%lu Defined").GetString(),
                                static_cast<unsigned long>(server->m_routingRules.size()));
        list.SetItemText(row, 4, restrictions);
    }
    if (list.GetItemCount() == 0) {
        const int row = list.InsertItem(0, OSPTranslate("<No Data Storage Servers Specified>"));
        // Marks the placeholder row, so that it is not taken for a server index.
        list.SetItemData(row, kNoServerRow);
    }
    // Column 0 holds the check box beside the name.
    OSPListAutoSizeColumns(&list, 50, 24);
}

// The placeholder row is visited too, with index -1 and a null server, so the visitor must test
// for that before using the server.
void ForEachStorageServerRow(const CListCtrl& list,
                             const std::function<void(int index, CKoDicomServerEntry* server, BOOL checked)>& visit)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const DWORD_PTR data = list.GetItemData(row);
        CKoDicomServerEntry* server = data == kNoServerRow ? nullptr : theDicomServers().GetAt(static_cast<int>(data));
        visit(data == kNoServerRow ? -1 : static_cast<int>(data), server, list.GetCheck(row));
    }
}
