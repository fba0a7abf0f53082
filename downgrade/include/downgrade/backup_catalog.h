// The backups of one folder as the downgrade tool lists them: grouped by the
// saved file's name (without regard to case), each backup with an
// identifier unique within the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "downgrade/abu_file.h"

struct ABUBackupRecord {
    std::string path;
    tagABUFileHeader header;
    uint32_t id;
};

struct ABUBackupGroup {
    CString fileName;
    std::vector<ABUBackupRecord> records;
};

class CBackupCatalog {
public:
    // Clears the groups and reads every readable ABU file of the folder into
    // them, in the order found. Identifiers continue across scans.
    void ScanBackups(const char* backupsFolder);
    // Group and record index of the backup; FALSE (both 0) when not found.
    BOOL FindBackupById(uint32_t id, size_t& group, size_t& record) const;
    const ABUBackupRecord* FindBackup(uint32_t id) const;

    const std::vector<ABUBackupGroup>& Groups() const { return m_groups; }

private:
    std::vector<ABUBackupGroup> m_groups;
    uint32_t m_nextId = 1;
};
