#include "databases/sign_in_files.h"

#include <string>
#include <vector>

#include "databases/dbyte_file.h"
#include "databases/groups.h"
#include "databases/record_text.h"
#include "databases/users.h"
#include "platform/file_system.h"
#include "utility/folders.h"
#include "utility/installation_secrets.h"
#include "utility/paths_status.h"
#include "utility/stream_cipher.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

CString JoinedPath(const char* folder, const CString& name)
{
    CString path;
    path.Format("%s/%s", folder, name.GetString());
    return path;
}

// In copying order: the users database comes last.
std::vector<CString> SignInFileNames()
{
    const CString users = CKRMUsers::kFileName;
    const CString groups = CKRMDatabaseGroups::kFileName;
    return {groups + CDbyteFile::kChangeFileSuffix, groups, users + CKRMUsers::kRequirementsSuffix,
            users + CDbyteFile::kChangeFileSuffix, users};
}

}  // namespace

CString KRMUsersDatabasePathIn(const char* folder)
{
    return JoinedPath(folder, CKRMUsers::kFileName);
}

BOOL KRMFolderHoldsUsersDatabase(const char* folder)
{
    return folder != nullptr && *folder != '\0' && OSPFileExists(KRMUsersDatabasePathIn(folder));
}

BOOL KRMFolderUsersDatabaseUsable(const char* folder)
{
    const CString path = KRMUsersDatabasePathIn(folder);
    if (OSPGetFileSize(path) < CDbyteFile::kHeaderSize) {
        OSPSetLastErrorFormatted("The users database '%s' is too short to be a database", path.GetString());
        return FALSE;
    }
    // Without a key the opening would make one for an empty database.
    const CString key = OSPGetInstallationSecretPath(CKRMDatabaseUsers::kRecordKeySecret);
    if (!OSPFileExists(key)) {
        OSPSetLastErrorFormatted("No users record key is configured ('%s')", key.GetString());
        return FALSE;
    }
    CKRMDatabaseUsers database;
    if (!database.OpenPath(path))
        return FALSE;
    LONG cursor = -1;
    _OUPWDUserPasswordRecord record;
    BOOL administrator = FALSE;
    if (database.GetFirst(cursor))
        while (!administrator && database.GetNextEnciphered(cursor, &record))
            administrator = KRMFieldEqualsNoCase(record.entry.userId, sizeof(record.entry.userId),
                                                 CKRMUsers::kAdministratorId);
    OSPWipeMemory(&record, sizeof(record));
    database.Close();
    if (!administrator)
        OSPSetLastErrorFormatted("The users database '%s' holds no administrator account ('%s')", path.GetString(),
                                 CKRMUsers::kAdministratorId);
    return administrator;
}

BOOL KRMCopySignInFiles(const char* fromFolder, const char* toFolder)
{
    if (!OSPFolderExists(toFolder) && !OSPCreateFolderPath(toFolder)) {
        OSPSetLastErrorFormatted("The folder '%s' could not be made", toFolder);
        return FALSE;
    }
    std::vector<CString> copied;
    for (const CString& name : SignInFileNames()) {
        const CString source = JoinedPath(fromFolder, name);
        const CString target = JoinedPath(toFolder, name);
        if (!OSPFileExists(source) || OSPFileExists(target))
            continue;
        if (!CopyFile(source, target, TRUE)) {
            OSPSetLastErrorFormatted("'%s' could not be copied to '%s' (error %lu)", source.GetString(),
                                     target.GetString(), static_cast<unsigned long>(GetLastError()));
            const CString reason = OSPLastError;
            for (const CString& made : copied)
                DeleteFile(made);
            OSPSetLastErrorFormatted("%s", reason.GetString());
            return FALSE;
        }
        copied.push_back(target);
    }
    return TRUE;
}
