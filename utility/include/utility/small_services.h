// Small shared services: the change watch of a configuration file and the
// RC4 stream cipher of the program's enciphered records.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// Tells whether a file changed (time, size or attributes) since the last
// snapshot.
class COSPFileChangeWatch {
public:
    COSPFileChangeWatch() = default;

    // Stores the path and takes a snapshot.
    void SetFile(const char* path);
    // Takes a new snapshot of the stored path.
    void Refresh();
    BOOL HasChanged() const;

    const CString& GetPath() const { return m_path; }

private:
    CString m_path;
    int64_t m_modifiedTime = 0;
    DWORD m_size = 0;
    DWORD m_attributes = 0;
};

// RC4 in place over length bytes with the key (at least one byte); the key
// stream starts at its first byte. Returns length; 0 and nothing changed
// without a buffer or key.
DWORD OSPRC4(BYTE* buffer, DWORD length, const BYTE* key, DWORD keyLength);
