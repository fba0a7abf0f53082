/*
 * Sorts the folder's backup files into groups and finds a backup again by its identifier, both by
 * plain search. A scan replaces the groups, so record pointers from before it are invalid and
 * earlier identifiers no longer match.
 */
#include "downgrade/backup_catalog.h"


void CBackupCatalog::ScanBackups(const char* backupsFolder)
{
    m_groups.clear();
    CStringArray files;
    FindABUFiles(backupsFolder, files);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        ABUBackupRecord record{std::string(files[i].GetString(), files[i].GetLength()), {}, 0};
        if (!ReadABUHeader(files[i], record.header))
            continue;
        // Unreadable files use up no number. Counting starts at 1 because 0 means no backup.
        record.id = m_nextId++;
        const CString name = ABUHeaderFileName(record.header);
        ABUBackupGroup* group = nullptr;
        for (ABUBackupGroup& existing : m_groups)
            if (existing.fileName.CompareNoCase(name) == 0)
                group = &existing;
        if (group == nullptr) {
            // The first spelling met names the group: "Main.exe" stays when "MAIN.EXE" joins
            // later.
            m_groups.push_back(ABUBackupGroup{name, {}});
            group = &m_groups.back();
        }
        group->records.push_back(record);
    }
}

BOOL CBackupCatalog::FindBackupById(uint32_t id, size_t& group, size_t& record) const
{
    group = record = 0;
    if (id == 0)
        return FALSE;
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t r = 0; r < m_groups[g].records.size(); ++r)
            if (m_groups[g].records[r].id == id) {
                group = g;
                record = r;
                return TRUE;
            }
    return FALSE;
}

const ABUBackupRecord* CBackupCatalog::FindBackup(uint32_t id) const
{
    size_t group = 0, record = 0;
    return FindBackupById(id, group, record) ? &m_groups[group].records[record] : nullptr;
}
