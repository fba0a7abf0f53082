/*
 * Loads and saves the descriptive record of a database, kept in one file inside the database
 * folder. Read and Write check the folder and build the path, then hand over to ReadFile and
 * WriteFile, which hold the file layout. The name readers go through the same ReadFile and answer
 * with an empty string on failure; InstallDatabaseNames hands them to the configuration code as a
 * callback.
 */
#include "databases/database_info.h"

#include "configuration/database_name_reader.h"

#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/identifier_text.h"
#include "utility/paths_status.h"
#include "utility/replacing_file.h"

namespace {

constexpr int kFileBufferSize = 51200;

CString PathIn(const char* folder)
{
    CString path;
    path.Format("%s/%s", folder, CKRMDatabaseInfo::kFileName);
    return path;
}

}  // namespace

void CKRMDatabaseInfo::Clear()
{
    m_identifier.Empty();
    m_databaseName.Empty();
    m_description.Empty();
    m_address.Empty();
    m_department.Empty();
    m_contactInformation.Empty();
    m_generalNotes.Empty();
    m_addToImages = 0;
    m_overwriteInstitution = 0;
}

// A failure in the middle of the texts keeps those already read, so FALSE does not mean that the
// fields are empty.
BOOL CKRMDatabaseInfo::ReadFile(const char* path)
{
    Clear();
    COSPBufferedFile file(kFileBufferSize);
    if (!path || !file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    LONG version = 0;
    if (!file.CheckFileHeader(kFileIdentifier1, kFileIdentifier2, kFileVersion, version))
        return FALSE;
    // This order is the file layout and must match the list in WriteFile.
    for (CString* text : {&m_identifier, &m_databaseName, &m_description, &m_address, &m_department,
                          &m_contactInformation, &m_generalNotes})
        if (!file.ReadString(*text))
            return FALSE;
    // A version 1 file is not read beyond the texts, so both flags keep the 0 set by Clear. In a
    // later version, a flag that cannot be read counts as 0 and does not fail the call.
    if (version > 1) {
        if (!file.Read(m_addToImages))
            m_addToImages = 0;
        if (!file.Read(m_overwriteInstitution))
            m_overwriteInstitution = 0;
    }
    file.Close();
    return TRUE;
}

BOOL CKRMDatabaseInfo::WriteFile(const char* path)
{
    // A record without an identifier gets one at its first write, and the object keeps it even if
    // that write then fails.
    if (m_identifier.IsEmpty())
        m_identifier = OSPNewGuidText();
    COSPReplacingFile file;
    if (!path || !file.OpenReplace(path))
        return FALSE;
    BOOL ok = file.WriteFileHeader(kFileIdentifier1, kFileIdentifier2, kFileVersion);
    for (const CString* text : {&m_identifier, &m_databaseName, &m_description, &m_address, &m_department,
                                &m_contactInformation, &m_generalNotes})
        ok = ok && file.WriteString(*text);
    ok = ok && file.Write(m_addToImages) && file.Write(m_overwriteInstitution);
    // Commit is reached only if each write succeeded.
    return ok && file.Commit();
}

BOOL CKRMDatabaseInfo::Read(const char* folder)
{
    Clear();
    if (!folder || !OSPFolderExists(folder))
        return FALSE;
    return ReadFile(PathIn(folder));
}

BOOL CKRMDatabaseInfo::Write(const char* folder)
{
    if (!folder || !OSPFolderExists(folder))
        return FALSE;
    return WriteFile(PathIn(folder));
}

CString ReadDatabaseNameFromFile(const char* path)
{
    CKRMDatabaseInfo info;
    return info.ReadFile(path) ? info.m_databaseName : CString();
}

CString ReadDatabaseName(const char* folder)
{
    if (!folder || !OSPFolderExists(folder))
        return CString();
    return ReadDatabaseNameFromFile(PathIn(folder));
}

void InstallDatabaseNames()
{
    InstallDatabaseNameReader([](const char* folder) { return ReadDatabaseName(folder); });
}
