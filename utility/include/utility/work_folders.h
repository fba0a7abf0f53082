// COSPTempFileTrackerSubDir: one folder of the temporary-file tracker (its
// base folder or one work folder) and the files tracked in it.
#pragma once

#include <vector>

#include "platform/afx.h"

// One tracked file.
struct _OSPTempFileTrackerEntry {
    int id;              // from 1 upwards within its folder record
    char path[1025];     // cut to 1024 characters
};

class COSPTempFileTrackerSubDir {
public:
    static constexpr int kBaseFolderId = -1;
    static constexpr int kLongestPath = 1024;

    COSPTempFileTrackerSubDir(const char* path, int id, BOOL removeFolder);
    // Cleans up first while the process's tracker cleans up on destruction.
    ~COSPTempFileTrackerSubDir();
    COSPTempFileTrackerSubDir(const COSPTempFileTrackerSubDir&) = delete;
    COSPTempFileTrackerSubDir& operator=(const COSPTempFileTrackerSubDir&) = delete;

    // The file's id; an already tracked path (in any letter case) keeps its
    // id. index (optional) receives its place in the list.
    int TrackFile(const char* path, int* index = nullptr);
    // -1 when the path is not tracked.
    int FindFile(const char* path) const;
    BOOL IsTracked(const char* path) const;
    // Tracks every file now in the folder. A link is tracked as a file (its
    // removal removes the link only); folders are not entered.
    void ScanFolder();
    // Deletes the tracked files; a work folder is removed when it became
    // empty, and a folder the tracker created is deleted with everything in it.
    void CleanUp();

    // The base folder's record follows the tracker's base folder.
    void SetPath(const char* path) { m_path = path; }
    const CString& GetPath() const { return m_path; }
    int GetId() const { return m_id; }
    BOOL GetRemoveFolder() const { return m_removeFolder; }
    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    const _OSPTempFileTrackerEntry& GetFile(int index) const { return m_files[static_cast<size_t>(index)]; }
    // The folder's path joined with a name.
    CString PathOf(const char* name) const;

private:
    CString m_path;
    int m_id;
    int m_nextFileId = 1;
    std::vector<_OSPTempFileTrackerEntry> m_files;
    BOOL m_removeFolder;
};
