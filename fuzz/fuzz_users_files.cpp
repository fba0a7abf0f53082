// The users database and its requirements file with arbitrary contents: the
// first byte splits the input (requirements bytes, then the database file,
// which also serves as an earlier user list and as a groups database),
// under fixed record keys.
// Each is opened, logged into, read whole and converted; a record the key
// does not decipher is refused, never a crash or a read past a field.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "databases/groups.h"
#include "databases/password_hash.h"
#include "databases/record_text.h"
#include "databases/users.h"
#include "fuzz_scratch_file.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/installation_secrets.h"

namespace {

using qm::fuzz::Require;

const std::string& Folder()
{
    static std::string folder = [] {
        const std::string pattern = qm::fuzz::MakeScratchFolder("qm-fuzz-users");
        qm::platform::SetDataRootOverride(pattern);
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        CKRMUsers::SetLoginDelay([](DWORD) {});
        BYTE key[32];
        for (int i = 0; i < 32; ++i)
            key[i] = static_cast<BYTE>(i * 7 + 1);
        Require(OSPWriteInstallationSecret(CKRMDatabaseUsers::kRecordKeySecret, "users record key", key, sizeof key));
        Require(OSPWriteInstallationSecret(CKRMDatabaseGroups::kRecordKeySecret, "groups record key", key, sizeof key));
        return pattern;
    }();
    return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string& folder = Folder();
    const size_t split = std::min<size_t>(data[0], size - 1);
    const std::string path = folder + "/KRMDatabaseUsers.KRMDB";
    std::remove((path + "Dbyte").c_str());
    Write(path + "PWREQ", data + 1, split);
    Write(path, data + 1 + split, size - 1 - split);

    CKRMUsers users;
    if (users.Open(path.c_str(), nullptr, FALSE, 0)) {
        std::vector<_OUPWDUserPasswordRecord> all;
        users.GetUsers(all);
        for (const auto& record : all) {
            const CString id = KRMFieldText(record.entry.userId);
            Require(id.GetLength() < 128);
            KRMIsHashedPassword(record.entry.password, sizeof(record.entry.password));
        }
        if (!all.empty()) {
            const CString id = KRMFieldText(all[0].entry.userId);
            users.Login(id, "guess");
            users.VerifyPassword(id, "");
        }
        users.Login("admin", "");
        // The earlier user list is a file of its own, as in an installation: converting
        // a list into the database it is read from would read its own additions.
        const std::string legacyPath = folder + "/KRMDatabaseUsersLegacy.KRMDB";
        std::remove((legacyPath + "Dbyte").c_str());
        Write(legacyPath, data + 1 + split, size - 1 - split);
        users.ConvertLegacyUsers(legacyPath.c_str());
        users.Reset();
    }

    const std::string groupsPath = folder + "/KRMDatabaseGroups.KRMDB";
    std::remove((groupsPath + "Dbyte").c_str());
    Write(groupsPath, data + 1 + split, size - 1 - split);
    CKRMDatabaseGroups groups;
    if (groups.OpenPath(groupsPath.c_str())) {
        std::vector<_OADPGroupPermissionsEntry> all;
        groups.ReadAll(all);
        std::vector<std::string> paths;
        for (const auto& entry : all) {
            const CString dn = KRMFieldText(entry.record.groupDn);
            Require(dn.GetLength() < 256);
            paths.push_back(std::string("LDAP://") + dn.GetString());
        }
        groups.GetGroupsPermissions(paths);
        groups.AnyGroupHasPermissions(1, 0);
        groups.AllGroupsHavePermissions(1, 0);
        groups.Close();
    }
    return 0;
}
