#include "databases/groups.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/record_text.h"
#include "databases/windows_sign_in.h"
#include "platform/sync.h"
#include "utility/installation_secrets.h"
#include "utility/scoped_lock.h"
#include "utility/small_services.h"
#include "utility/translator.h"

CKRMDatabaseGroups theGroups;

namespace {

constexpr uint32_t kRecordSize = sizeof(_OADPGroupPermissionsRecord);

bool Terminated(const char* field, size_t width)
{
    return std::memchr(field, '\0', width) != nullptr;
}

// A record deciphered under another key is noise: its texts lose their end
// and its reserved bytes their zeros.
bool LooksLikeGroup(const _OADPGroupPermissionsRecord& record)
{
    const auto zero = [](const uint8_t* bytes, size_t size) {
        return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
    };
    return zero(record.reserved1, sizeof record.reserved1) && zero(record.reserved2, sizeof record.reserved2) &&
           Terminated(record.groupDn, sizeof record.groupDn) && Terminated(record.groupName, sizeof record.groupName);
}

uint64_t MaskOf(const _OADPGroupPermissionsRecord& record)
{
    return (static_cast<uint64_t>(record.permissionsHigh) << 32) | record.permissionsLow;
}

}  // namespace

CString CKRMDatabaseGroups::GetGroupsDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), kFileName);
    return path;
}

BOOL CKRMDatabaseGroups::Open()
{
    return OpenPath(GetGroupsDatabasePath());
}

BOOL CKRMDatabaseGroups::OpenPath(const char* path)
{
    COSPCriticalSectionLock lock(this);
    tagKRMDatabaseOpenOptions options;
    options.useAccessScheme = FALSE;
    options.warnOnFailure = FALSE;
    if (!m_key.empty())
        OPENSSL_cleanse(m_key.data(), m_key.size());
    m_key.clear();
    SetRecordCipher(nullptr);
    if (!OpenFile(path, kRecordSize, options))
        return FALSE;

    COSPSecretBytes key;
    if (!OSPReadInstallationSecret(kRecordKeySecret, "groups record key", kKeyLength, kKeyLength, key)) {
        if (GetRecordCount() != 0) {
            Close();
            return FALSE;
        }
        key.bytes.resize(kKeyLength);
        if (RAND_bytes(key.bytes.data(), static_cast<int>(kKeyLength)) != 1 ||
            !OSPWriteInstallationSecret(kRecordKeySecret, "groups record key", key.bytes.data(), kKeyLength)) {
            Close();
            OSPSetLastErrorFormatted("Unable to make the groups record key");
            return FALSE;
        }
    }
    m_key = key.bytes;
    SetRecordCipher([this](BYTE* record, uint32_t size) { CipherRecord(record, size); });

    LONG cursor = -1;
    _OADPGroupPermissionsEntry entry;
    bool plausible = true;
    if (GetFirst(cursor))
        while (plausible && GetNextEnciphered(cursor, &entry))
            plausible = LooksLikeGroup(entry.record);
    if (!plausible) {
        Close();
        OPENSSL_cleanse(m_key.data(), m_key.size());
        m_key.clear();
        OSPSetLastErrorFormatted(
            "The groups database '%s' was not written under this installation's groups record key", path);
        return FALSE;
    }
    return TRUE;
}

void CKRMDatabaseGroups::CipherRecord(BYTE* record, uint32_t size) const
{
    if (m_key.size() == kKeyLength)
        OSPRC4(record, size, m_key.data(), kKeyLength);
}

BOOL CKRMDatabaseGroups::GetFirstPosition(LONG& position)
{
    COSPCriticalSectionLock lock(this);
    return IsOpen() && GetFirst(position);
}

BOOL CKRMDatabaseGroups::ReadNext(LONG& position, _OADPGroupPermissionsEntry& entry)
{
    COSPCriticalSectionLock lock(this);
    return IsOpen() && GetNextEnciphered(position, &entry);
}

int CKRMDatabaseGroups::ReadAll(std::vector<_OADPGroupPermissionsEntry>& entries)
{
    entries.clear();
    LONG position = -1;
    if (!GetFirstPosition(position))
        return 0;
    _OADPGroupPermissionsEntry entry;
    while (ReadNext(position, entry))
        entries.push_back(entry);
    return static_cast<int>(entries.size());
}

int CKRMDatabaseGroups::GetGroupCount()
{
    std::vector<_OADPGroupPermissionsEntry> entries;
    return ReadAll(entries);
}

BOOL CKRMDatabaseGroups::GroupDNExists(const char* groupDn)
{
    std::vector<_OADPGroupPermissionsEntry> entries;
    ReadAll(entries);
    return std::any_of(entries.begin(), entries.end(), [groupDn](const _OADPGroupPermissionsEntry& e) {
        return groupDn && std::strcmp(e.record.groupDn, groupDn) == 0;
    });
}

BOOL CKRMDatabaseGroups::AddGroup(const char* groupDn, const char* groupName, uint32_t maskLow, uint32_t maskHigh)
{
    if (!IsOpen() || groupDn == nullptr)
        return FALSE;
    _OADPGroupPermissionsRecord record{};
    KRMSetFieldText(record.groupDn, groupDn);
    KRMSetFieldText(record.groupName, groupName ? groupName : "");
    // The DN as it would be stored, so that a cut one is not added twice.
    if (GroupDNExists(record.groupDn)) {
        OSPSetLastErrorFormatted("%s", OSPTranslate("The specfied group DN already exists.").GetString());
        return FALSE;
    }
    record.permissionsLow = maskLow;
    record.permissionsHigh = maskHigh;
    COSPCriticalSectionLock lock(this);
    return AddEncipheredRecord(&record) >= 0;
}

BOOL CKRMDatabaseGroups::UpdateGroup(const _OADPGroupPermissionsEntry& entry)
{
    COSPCriticalSectionLock lock(this);
    return IsOpen() && UpdateEncipheredRecord(&entry);
}

BOOL CKRMDatabaseGroups::DeleteGroup(LONG recordNumber)
{
    COSPCriticalSectionLock lock(this);
    return IsOpen() && DeleteRecord(recordNumber);
}

BOOL CKRMDatabaseGroups::AnyGroupHasPermissions(uint32_t maskLow, uint32_t maskHigh)
{
    const uint64_t wanted = (static_cast<uint64_t>(maskHigh) << 32) | maskLow;
    std::vector<_OADPGroupPermissionsEntry> entries;
    ReadAll(entries);
    return std::any_of(entries.begin(), entries.end(),
                       [wanted](const _OADPGroupPermissionsEntry& e) { return (MaskOf(e.record) & wanted) == wanted; });
}

BOOL CKRMDatabaseGroups::AllGroupsHavePermissions(uint32_t maskLow, uint32_t maskHigh)
{
    const uint64_t wanted = (static_cast<uint64_t>(maskHigh) << 32) | maskLow;
    std::vector<_OADPGroupPermissionsEntry> entries;
    if (ReadAll(entries) == 0)
        return FALSE;
    return std::all_of(entries.begin(), entries.end(),
                       [wanted](const _OADPGroupPermissionsEntry& e) { return (MaskOf(e.record) & wanted) == wanted; });
}

uint64_t CKRMDatabaseGroups::GetGroupsPermissions(const std::vector<std::string>& groupPaths)
{
    std::vector<_OADPGroupPermissionsEntry> entries;
    ReadAll(entries);
    uint64_t mask = 0;
    for (std::string path : groupPaths) {
        for (size_t at = path.find("LDAP://"); at != std::string::npos; at = path.find("LDAP://"))
            path.erase(at, 7);
        const auto match = std::find_if(entries.begin(), entries.end(), [&path](const _OADPGroupPermissionsEntry& e) {
            return path == e.record.groupDn;
        });
        if (match != entries.end())
            mask |= MaskOf(match->record);
    }
    return mask;
}

uint64_t CKRMDatabaseGroups::GetCurrentUserPermissions()
{
    std::vector<std::string> groups;
    if (!GetCurrentUserGroups(groups))
        return 0;
    return GetGroupsPermissions(groups);
}

uint64_t CKRMDatabaseGroups::GetTokenUserPermissions(const qm::platform::directory::DirectoryToken& token)
{
    return GetGroupsPermissions(token.groups);
}
