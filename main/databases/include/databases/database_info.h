// CKRMDatabaseInfo: the description a database folder may hold in
// "KRMDatabaseInfo.DAT": its identifier, a name, texts about the site that
// owns it and two options for stamping them into images.
//
// File (little-endian): 0x21349123, 0x03921740, a version (2 when written;
// 1 and 2 are read), seven texts as a 32-bit byte length and the bytes, then,
// from version 2 on, the two flags as 32-bit values.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class CKRMDatabaseInfo {
public:
    static constexpr DWORD kFileIdentifier1 = 0x21349123;
    static constexpr DWORD kFileIdentifier2 = 0x03921740;
    static constexpr LONG kFileVersion = 2;
    static constexpr const char* kFileName = "KRMDatabaseInfo.DAT";

    CKRMDatabaseInfo() = default;
    virtual ~CKRMDatabaseInfo() = default;

    void Clear();
    // Clear, then the file. FALSE (the file class's reason in OSPLastError)
    // when it cannot be opened, its header is not this file's or a text
    // cannot be read; the members read so far stay filled.
    BOOL ReadFile(const char* path);
    // Makes the identifier first when it is empty. The old file is replaced
    // only by a complete new one.
    BOOL WriteFile(const char* path);
    // The description in a database folder; FALSE when the folder does not exist.
    BOOL Read(const char* folder);
    BOOL Write(const char* folder);

    CString m_identifier;
    CString m_databaseName;
    CString m_description;
    CString m_address;
    CString m_department;
    CString m_contactInformation;
    CString m_generalNotes;
    DWORD m_addToImages = 0;
    DWORD m_overwriteInstitution = 0;
};

// The database name in that file; empty when it cannot be read.
CString ReadDatabaseNameFromFile(const char* path);
// The database name of a folder's description; empty when the folder does
// not exist or has none.
CString ReadDatabaseName(const char* folder);
// Lets the configuration's dialogs (the data sources, the sources to query)
// name a folder's database through ReadDatabaseName; the program calls it
// at start-up.
void InstallDatabaseNames();
