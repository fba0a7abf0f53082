// The program's printer definitions in one ordered, owning list, kept in
// "DICOMPrintServersV16.DAT" beside the server definitions, shared by the
// workstations of a database folder. Used on the user-interface thread.
#pragma once

#include <memory>
#include <vector>

#include "dicom_client/print_server_entry.h"
#include "platform/afx.h"

class COSPBufferedFile;
class COSPMemoryFile;

class DicomPrintServerList {
public:
    DicomPrintServerList() = default;
    DicomPrintServerList(const DicomPrintServerList&) = delete;
    DicomPrintServerList& operator=(const DicomPrintServerList&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null for an index out of range. Owned by the list.
    CKoDicomPrintServerEntry* GetAt(int index) const;
    CKoDicomPrintServerEntry* FindByName(const char* name) const;

    // Appends a copy unless an equal printer is already listed (then the
    // list and its file stay as they are).
    BOOL AddIfNew(const CKoDicomPrintServerEntry& definition, BOOL save);
    // Overwrites the first printer of exactly that name, or appends a copy.
    BOOL AddOrReplace(const CKoDicomPrintServerEntry& definition, BOOL save);
    void Remove(int index, BOOL save);
    // Destroys every printer; path and recorded time stay.
    void Clear();

    // Records the path even when the file is missing, so that the first
    // save creates it there; FALSE when the file cannot be opened or read.
    BOOL Load(const char* path);
    BOOL Save();
    // The whole file is replaced through a temporary file, so a failed save
    // leaves the shared printers as they were.
    BOOL SaveAs(const char* path);
    BOOL ReloadIfChanged();
    BOOL ReadFrom(COSPBufferedFile& file);
    BOOL WriteTo(COSPMemoryFile& file) const;

    const CString& GetPath() const { return m_path; }

private:
    std::vector<std::unique_ptr<CKoDicomPrintServerEntry>> m_entries;
    CString m_path;
    int64_t m_recordedTime = 0;
    uint64_t m_recordedIdentity = 0;
};

// The program's one list of printer definitions.
DicomPrintServerList& theDicomPrintServers();
