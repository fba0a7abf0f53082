// The group permissions of directory users: one record per directory group
// that grants permissions (its DN, a descriptive name and a 64-bit mask of
// the user permission bits), each record RC4-enciphered as a whole under
// the installation's groups record key before the engine sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "databases/database_file.h"
#include "platform/afx.h"
#include "platform/directory_sign_in.h"

#pragma pack(push, 1)
struct _OADPGroupPermissionsRecord {
    uint8_t reserved1[8];
    char groupDn[256];  // the key of the record
    char groupName[64];
    uint32_t permissionsLow;
    uint32_t permissionsHigh;
    uint8_t reserved2[392];
};

struct _OADPGroupPermissionsEntry {
    int32_t recordNumber;
    uint32_t reservedPrefix;
    _OADPGroupPermissionsRecord record;
};
#pragma pack(pop)

static_assert(sizeof(_OADPGroupPermissionsRecord) == 728);
static_assert(offsetof(_OADPGroupPermissionsRecord, groupDn) == 8);
static_assert(offsetof(_OADPGroupPermissionsRecord, groupName) == 264);
static_assert(offsetof(_OADPGroupPermissionsRecord, permissionsLow) == 328);
static_assert(offsetof(_OADPGroupPermissionsRecord, permissionsHigh) == 332);
static_assert(offsetof(_OADPGroupPermissionsRecord, reserved2) == 336);

class CKRMDatabaseGroups : public CKRMDatabaseFile {
public:
    static constexpr const char* kFileName = "KRMDatabaseGroups.KRMDB";
    static constexpr uint32_t kKeyLength = 32;
    static constexpr const char* kRecordKeySecret = "GroupsRecord.key";

    static CString GetGroupsDatabasePath();
    // The configured file.
    BOOL Open();
    // Opens the file direct, created when missing, and takes the record key:
    // the installed one, or a new one while the database holds no record.
    // FALSE without a key for a database with records, or when a record
    // does not decipher as a group (another installation's key).
    BOOL OpenPath(const char* path);

    BOOL GetFirstPosition(LONG& position);
    BOOL ReadNext(LONG& position, _OADPGroupPermissionsEntry& entry);
    int ReadAll(std::vector<_OADPGroupPermissionsEntry>& entries);
    int GetGroupCount();
    BOOL GroupDNExists(const char* groupDn);
    BOOL AddGroup(const char* groupDn, const char* groupName, uint32_t maskLow, uint32_t maskHigh);
    BOOL UpdateGroup(const _OADPGroupPermissionsEntry& entry);
    BOOL DeleteGroup(LONG recordNumber);
    BOOL AnyGroupHasPermissions(uint32_t maskLow, uint32_t maskHigh);
    BOOL AllGroupsHavePermissions(uint32_t maskLow, uint32_t maskHigh);

    // The OR of the masks of the user's groups: each path ("LDAP://" and a
    // DN, or a bare DN) matches the first record, in slot order, whose DN
    // equals it exactly; letter case counts.
    uint64_t GetGroupsPermissions(const std::vector<std::string>& groupPaths);
    // The mask of the current user's groups as the directory gives them; 0
    // when the directory cannot be reached.
    uint64_t GetCurrentUserPermissions();
    // The mask of a user signed in through the directory: its memberOf DNs.
    uint64_t GetTokenUserPermissions(const qm::platform::directory::DirectoryToken& token);

private:
    void CipherRecord(BYTE* record, uint32_t size) const;
    std::vector<BYTE> m_key;
};

extern CKRMDatabaseGroups theGroups;
