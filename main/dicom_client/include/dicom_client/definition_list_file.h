// CDefinitionListFile: what the server and the printer definition lists
// share. An ordered list that owns its definitions, kept in one file that
// the workstations of a database folder share: a magic number, a version
// and the count, then each definition as it writes itself. A save replaces
// the whole file through a temporary file, so a failed save leaves the
// shared definitions as they were; each load and save records the file's
// stamp, so that another workstation's save is noticed. Used on the
// user-interface thread; no operation locks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx.h"

class COSPBufferedFile;
class COSPMemoryFile;

template <class Entry>
class CDefinitionListFile {
public:
    CDefinitionListFile() = default;
    virtual ~CDefinitionListFile();
    CDefinitionListFile(const CDefinitionListFile&) = delete;
    CDefinitionListFile& operator=(const CDefinitionListFile&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null for an index out of range. Owned by the list.
    Entry* GetAt(int index) const;
    // The first definition of exactly that name, or null.
    Entry* FindByName(const char* name) const;
    void Remove(int index, BOOL save);

    virtual BOOL Load(const char* path) = 0;
    BOOL Save();
    BOOL SaveAs(const char* path);
    // Loads the file again when another save replaced it since.
    BOOL ReloadIfChanged();
    BOOL ReadFrom(COSPBufferedFile& file);
    BOOL WriteTo(COSPMemoryFile& file) const;

    const CString& GetPath() const { return m_path; }

protected:
    // The definitions gone; with `andFile` also the path and the stamp.
    void ClearEntries(BOOL andFile);
    // Records the path and the file's stamp, then reads the file; when it
    // cannot be opened, the last error says so where `reportOpenFailure`.
    BOOL LoadFrom(const char* path, BOOL reportOpenFailure);

    // The magic number and version written; whether a read preamble is one
    // of the kind's (else the last error says why).
    virtual unsigned int WrittenMagic() const = 0;
    virtual unsigned int WrittenVersion() const = 0;
    virtual BOOL AcceptsPreamble(unsigned int magic, unsigned int version) const = 0;

    std::vector<std::unique_ptr<Entry>> m_entries;
    CString m_path;
    int64_t m_recordedTime = 0;
    uint64_t m_recordedIdentity = 0;

private:
    void RecordStamp(const char* path);
};
