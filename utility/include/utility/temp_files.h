// COSPTempFileTracker: owns the program's temporary folder. It hands out
// uniquely named work folders under it ("WIP<seconds>"), remembers every
// temporary file and work folder handed out or found there, and deletes them
// all when asked or when it ends.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "utility/work_folders.h"

class COSPTempFileTracker {
public:
    // The base folder is the platform's temporary folder.
    COSPTempFileTracker();
    // CleanUp when clean up on destruction is set.
    ~COSPTempFileTracker();
    COSPTempFileTracker(const COSPTempFileTracker&) = delete;
    COSPTempFileTracker& operator=(const COSPTempFileTracker&) = delete;

    // Null for the platform's temporary folder ("/tmp" when it gives none).
    // TRUE when the folder exists or was created with its parents.
    BOOL SetBaseFolder(const char* path);
    // Id of a new work folder, -1 on failure (also without a base folder).
    int CreateWorkFolder();
    // The base folder's path for an unknown id.
    CString GetWorkFolderPath(int id) const;
    // Index in the work-folder list, -1 when unknown.
    int FindWorkFolder(int id) const;
    BOOL RescanWorkFolder(int id);
    // Tracks the file in the base folder's record; returns its id.
    int TrackFile(const char* path, int* index = nullptr);
    // Tracks the files the base folder holds and, with includeFolders, its
    // folders (which are removed at clean-up only when they became empty).
    // Nothing is adopted from a protected folder (OSPIsProtectedFolder).
    void AdoptExisting(BOOL includeFolders);
    // Deletes everything tracked. A protected base folder is never deleted.
    void CleanUp();

    void SetCleanUpOnDestruction(BOOL cleanUp) { m_cleanUpOnDestruction = cleanUp; }
    BOOL GetCleanUpOnDestruction() const { return m_cleanUpOnDestruction; }
    void SetDeleteBaseFolder(BOOL deleteBase) { m_deleteBaseFolder = deleteBase; }
    const CString& GetBaseFolder() const { return m_baseFolder; }
    const COSPTempFileTrackerSubDir& GetBaseRecord() const { return *m_baseRecord; }
    int GetWorkFolderCount() const { return static_cast<int>(m_workFolders.size()); }
    const COSPTempFileTrackerSubDir& GetWorkFolder(int index) const { return *m_workFolders[static_cast<size_t>(index)]; }

private:
    BOOL m_cleanUpOnDestruction = TRUE;
    BOOL m_deleteBaseFolder = FALSE;
    CString m_baseFolder;
    int m_nextWorkFolderId = 1;
    std::unique_ptr<COSPTempFileTrackerSubDir> m_baseRecord;
    std::vector<std::unique_ptr<COSPTempFileTrackerSubDir>> m_workFolders;
};

// The process's tracker, made known by the main program at start-up (null
// when none); folder records consult its clean-up setting when they end.
void OSPSetProcessTempFileTracker(COSPTempFileTracker* tracker);
COSPTempFileTracker* OSPGetProcessTempFileTracker();

// TRUE for folders whose contents the tracker must never delete or adopt: a
// file-system root, the home folder, the program's data root and its program
// folders, the user's configuration and data folders, the platform's
// temporary folder, and every folder that contains one of these. Links are
// resolved first; a path that does not exist is not protected.
BOOL OSPIsProtectedFolder(const char* path);
