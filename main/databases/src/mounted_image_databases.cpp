/*
 * Keeps a process-wide list of additional image databases open and runs queries, retrievals and
 * file listings against it. MountImageDatabases rebuilds the list from the given folders. A study
 * query then walks the list in mount order, while the series, image, retrieve and file calls name
 * a folder and go to the one database mounted there. Folders are compared in normalised form, so
 * two spellings of the same path reach the same database.
 */
#include "databases/mounted_image_databases.h"

#include <filesystem>
#include <memory>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/images_database.h"
#include "databases/query_result_sink.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/translator.h"

namespace {

// The list owns the databases. As a function-local static it is built on first use, so it does not
// depend on the order in which other globals are constructed.
std::vector<std::unique_ptr<CKRMDatabaseImages>>& Mounted()
{
    static std::vector<std::unique_ptr<CKRMDatabaseImages>> mounted;
    return mounted;
}

// Returns a borrowed pointer that is valid until the next unmount. A null or empty folder finds
// nothing, because IsSameDatabaseFolder refuses empty paths.
CKRMDatabaseImages* MountedAt(const char* folder)
{
    for (const auto& database : Mounted())
        if (IsSameDatabaseFolder(database->GetDatabaseFolder(), folder))
            return database.get();
    return nullptr;
}

// Runs one query inside the "Querying database" status level.
template <typename Query>
BOOL InQueryLevel(OSPPositionCallback progress, Query query)
{
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Querying database"), 1.0, 0);
    // A callback from the caller takes precedence over the level's own, but the level is begun and
    // ended in both cases so that the two calls stay paired.
    OSPPositionCallback position = progress ? progress : COSPStatus::GetPositionCallback(level);
    const BOOL result = query(position);
    status.EndLevel(level);
    return result;
}

}  // namespace

// Works on the text alone and does not resolve symbolic links. With /data as the current
// directory, "img/../db//" becomes "/data/img/../db//", then "/data/db/", and finally "/data/db".
// Null or empty input gives an empty string.
CString NormaliseDatabaseFolder(const char* folder)
{
    const CString expanded = OSPExpandPathVariables(folder ? folder : "");
    if (expanded.IsEmpty())
        return CString();
    // With an error code, absolute() reports failure instead of throwing; the expanded text is
    // then normalised as it stands.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::string(expanded.GetString()), error);
    if (error)
        path = std::string(expanded.GetString());
    std::string text = path.lexically_normal().string();
    // The size test keeps the root folder "/" from being reduced to nothing.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return CString(text.c_str());
}

// Two empty folders do not count as the same, so a blank entry matches nothing.
BOOL IsSameDatabaseFolder(const char* a, const char* b)
{
    const CString left = NormaliseDatabaseFolder(a);
    return !left.IsEmpty() && left == NormaliseDatabaseFolder(b);
}

void UnmountImageDatabases()
{
    for (const auto& database : Mounted())
        database->Close();
    Mounted().clear();
}

void MountImageDatabases(const CStringArray& folders)
{
    // Unmounting first makes this call replace the list instead of adding to it.
    UnmountImageDatabases();
    const CString supplemental = theConfiguration.GetSupplementalFolder(TRUE);
    const CString primary = theConfiguration.GetDatabaseFolder(TRUE);
    for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
        const CString folder = NormaliseDatabaseFolder(folders[i]);
        // Blank entries and the configured supplemental and primary folders are passed over
        // without a warning.
        if (folder.IsEmpty() || IsSameDatabaseFolder(folder, supplemental) || IsSameDatabaseFolder(folder, primary))
            continue;
        auto database = std::make_unique<CKRMDatabaseImages>();
        // Only a database that mounted enters the list. A failure is reported with the folder as
        // the user entered it, and the loop goes on with the next one.
        if (database->MountDB(folder, 0, TRUE)) {
            database->SetServerTitle(kAdditionalDatabaseSourceName);
            Mounted().push_back(std::move(database));
        } else {
            CString text;
            text.Format(OSPTranslate("Warning!!  The following additional database could not be mounted: '%s'"),
                        folders[i].GetString());
            OSPMessageBoxWarning(OSPTranslate("Mounting Additional Database Error"), "%s", text.GetString());
            database->Close();
        }
    }
}

BOOL HasMountedImageDatabases()
{
    return !Mounted().empty();
}

std::vector<CString> GetMountedImageDatabaseFolders()
{
    std::vector<CString> folders;
    for (const auto& database : Mounted())
        folders.push_back(database->GetDatabaseFolder());
    return folders;
}

// Stops at the first database with a hit unless m_queryAllDatabases is set. If the first of three
// has no match and the second has two, the third is queried only with that setting on.
BOOL QueryMountedImageDatabases(const _KRMImageEntry* filter, IQueryResultSink* results, BOOL fast,
                                OSPPositionCallback progress)
{
    return InQueryLevel(progress, [&](OSPPositionCallback position) {
        bool found = false;
        for (const auto& database : Mounted()) {
            // This list only shows whether the database had a hit; the caller gets its rows
            // through the results sink.
            std::vector<_KRMImageEntry> entries;
            database->Query_Study(filter, results, &entries, fast, nullptr, position);
            found = found || !entries.empty();
            if (found && !theConfiguration.m_queryAllDatabases)
                break;
        }
        return found ? TRUE : FALSE;
    });
}

BOOL QueryMountedImageDatabaseSecondLevel(const char* folder, const _KRMImageEntry* filter,
                                          IQueryResultSink* results, BOOL fast, OSPPositionCallback progress)
{
    // The folder is resolved before the status level begins, so an unmounted folder returns FALSE
    // without showing any status.
    CKRMDatabaseImages* database = MountedAt(folder);
    if (!database)
        return FALSE;
    return InQueryLevel(progress, [&](OSPPositionCallback position) {
        return database->Query_Series(filter, results, nullptr, fast, nullptr, position);
    });
}

BOOL QueryMountedImageDatabaseThirdLevel(const char* folder, const _KRMImageEntry* filter,
                                         IQueryResultSink* results, BOOL fast, OSPPositionCallback progress)
{
    CKRMDatabaseImages* database = MountedAt(folder);
    if (!database)
        return FALSE;
    return InQueryLevel(progress, [&](OSPPositionCallback position) {
        return database->Query_Image(filter, results, nullptr, fast, nullptr, position);
    });
}

BOOL RetrieveFromMountedImageDatabase(const char* folder, const char* studyUid, const char* seriesUid,
                                      const char* sopUid, CKoDicomImageWrapperList* list, BOOL stamps)
{
    CKRMDatabaseImages* database = MountedAt(folder);
    return database ? database->Retrieve_Study(studyUid, seriesUid, sopUid, list, stamps) : FALSE;
}

BOOL ListFilesOfMountedImageDatabase(const char* folder, const char* studyUid, const char* seriesUid,
                                     const char* sopUid, CStringArray* paths)
{
    CKRMDatabaseImages* database = MountedAt(folder);
    return database ? database->Retrieve_StudyFiles(studyUid, seriesUid, sopUid, paths) : FALSE;
}
