// COSPLogManager: where a log file lives and how it is named, opening the log
// there and purging older files of the same kind beyond a kept count.
//
// File names join, with "_", the computer name (or the remote client's), the
// name prefix, the log's name, the local date "%Y%m%d" and time "%H%M%S", each
// part only when present; "LOG" when all are empty.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPLogging;

class COSPLogManager {
public:
    COSPLogManager() = default;

    // The folder, or "<data root>/Logs" when none is set; created when missing.
    virtual CString GetFolder();
    // The full path of a new log file. With purge on, an existing file's name
    // gets "_1", "_2", ... before the extension.
    virtual CString BuildFilePath(const char* name);
    // The pattern that matches this kind of log file (no date or time).
    virtual CString BuildPurgePattern(const char* name);
    // Deletes the files of this kind beyond the kept count, oldest by
    // creation first; the file the manager last opened is always kept.
    virtual void Purge(const char* name);
    virtual ~COSPLogManager() = default;

    virtual void SetEnabled(BOOL enabled);
    virtual void SetFolder(const char* folder);
    virtual void SetExtension(const char* extension);
    virtual void SetFolderAndExtension(const char* folder, const char* extension);
    virtual void SetNamePrefix(const char* prefix);
    virtual void SetAddComputerName(BOOL add);
    virtual void SetAddDateTime(BOOL addDate, BOOL addTime);
    virtual void SetPurge(BOOL purge, int keptCount);
    // Bytes in the folder: with onlyThisKind the files "*.<extension>" in it
    // and its subfolders, else the whole folder with 1024 per folder.
    virtual uint64_t GetFolderSize(BOOL onlyThisKind);

    // Closes the log and, when enabled, opens it on a new file and purges.
    void Start(COSPLogging* log, const char* name);
    void Start(COSPLogging* log);

    CString m_folder;
    CString m_extension = "LOG";
    CString m_namePrefix;
    bool m_addDate = false;
    bool m_addTime = false;
    bool m_addComputerName = true;
    bool m_purge = false;
    int32_t m_keptCount = 0;
    bool m_enabled = true;

private:
    CString JoinNameParts(const char* name, const char* date, const char* time);

    // The file the last Start opened; a purge never deletes it.
    CString m_openedPath;
};
