// A server name list: a small file naming a selection of server definitions
// (the storage servers chosen for this workstation, the worklist servers).
// The file is a u32 count followed by that many counted texts, little
// endian, with no header; a missing, short or damaged file is an empty list.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPBufferedFile;
class COSPMemoryFile;

// The "Configs" folder under the data root, created when missing; FALSE,
// with the reason in the last error, when it cannot be made.
BOOL GetServerListsFolder(CString& folder);

class CServerNameList {
public:
    void Clear();
    // Names compare without regard to case; index is -1 when absent.
    BOOL Find(const char* name, int* index = nullptr) const;
    // Appends the name unless Find finds it.
    void Add(const char* name);
    // Removes the first equal name.
    void Remove(const char* name);
    // TRUE when the count and every text were read (a count of 0 is TRUE).
    BOOL ReadFrom(COSPBufferedFile& file);
    // The count and every name; FALSE at the first failed write.
    BOOL WriteNames(COSPMemoryFile& file) const;
    void SetFileTime(int64_t time) { m_fileTime = time; }
    // "StorageServers.CFG" in the configuration folder, with the
    // configuration name and "_" in front unless the global selection is on.
    static CString GetStorageServersPath();
    BOOL LoadStorageServers();
    // Reads any list file the same way: an unreadable file leaves it empty.
    BOOL LoadFrom(const char* path);

    const CStringArray& GetNames() const { return m_names; }
    int64_t GetFileTime() const { return m_fileTime; }

private:
    CStringArray m_names;
    int64_t m_fileTime = 0;
};
