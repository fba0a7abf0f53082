/*
 * Fetches images, or only the paths of their files, from the local image database or from a
 * mounted one chosen by name. All four methods append to a list the caller passes in and may
 * already have filled, so success is judged by what the call itself added. A request that yields
 * nothing ends in NoneContacted, which warns the user and gives the FALSE that the method returns.
 */
#include "import_export/database_retrieval.h"

#include "databases/image_database.h"
#include "databases/image_file_paths.h"
#include "databases/mounted_image_databases.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

// Warns and returns FALSE in one call, so that a failing method can end with a single return
// statement.
BOOL NoneContacted()
{
    OSPMessageBoxWarning(OSPTranslate("Server Communcation Error"), "%s",
                         OSPTranslate("None of the selected DICOM data servers could be contacted.").GetString());
    return FALSE;
}

// Only files that are there; the caller's earlier entries stay in front.
BOOL AppendExisting(const CStringArray& found, CStringArray& paths)
{
    // Counts this call's files only: two paths already in the list and none found now still give
    // FALSE.
    INT_PTR added = 0;
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        if (OSPFileExists(found[i])) {
            paths.Add(found[i]);
            ++added;
        }
    }
    return added > 0;
}

}  // namespace

DatabaseImageRetrieval& TheImageRetrieval()
{
    // Built on the first call and shared by all callers afterwards; C++ makes this first
    // construction safe between threads.
    static DatabaseImageRetrieval retrieval;
    return retrieval;
}

BOOL DatabaseImageRetrieval::RetrieveFromLocalDatabase(const char* studyUid, const char* seriesUid,
                                                       const char* sopInstanceUid, CKoDicomImageWrapperList& images,
                                                       BOOL loadOption)
{
    // Zero images count as a failure just like a negative result, so a caller that gets TRUE has
    // at least one image.
    if (theImageDatabase.RetrieveStudy(studyUid, seriesUid, sopInstanceUid, &images, loadOption) <= 0)
        return NoneContacted();
    // The images are the database's own files: a change made to one (an
    // edit, a ghost or retake) is written back there, not only to the fall bin.
    ResolveImageFilePaths(images);
    return TRUE;
}

BOOL DatabaseImageRetrieval::RetrieveFromAdditionalDatabases(const char* databaseName, const char* studyUid,
                                                             const char* seriesUid, const char* sopInstanceUid,
                                                             CKoDicomImageWrapperList& images, BOOL loadOption)
{
    // The list may hold images already. With 3 before and still 3 after the call nothing was
    // found, although the call itself may have succeeded.
    const INT_PTR before = images.GetCount();
    // The null test comes first, so a missing name never reaches the mounted database.
    if (!databaseName || !RetrieveFromMountedImageDatabase(databaseName, studyUid, seriesUid, sopInstanceUid, &images,
                                                           loadOption) ||
        images.GetCount() == before)
        return NoneContacted();
    return TRUE;
}

BOOL DatabaseImageRetrieval::ListImageFilesFromLocalDatabase(const char* studyUid, const char* seriesUid,
                                                             const char* sopInstanceUid, CStringArray& paths)
{
    // Collected apart from the caller's list, so that only the new paths are tested for existence.
    CStringArray found;
    theImageDatabase.GetImageFilePaths(studyUid, seriesUid, sopInstanceUid, &found);
    return AppendExisting(found, paths) ? TRUE : NoneContacted();
}

BOOL DatabaseImageRetrieval::ListImageFilesFromAdditionalDatabase(const char* databaseName, const char* studyUid,
                                                                  const char* seriesUid, const char* sopInstanceUid,
                                                                  CStringArray& paths)
{
    CStringArray found;
    // A failed listing and a listing whose files are all gone end in the same warning.
    if (!databaseName || !ListFilesOfMountedImageDatabase(databaseName, studyUid, seriesUid, sopInstanceUid, &found))
        return NoneContacted();
    return AppendExisting(found, paths) ? TRUE : NoneContacted();
}

}  // namespace qm::import_export
