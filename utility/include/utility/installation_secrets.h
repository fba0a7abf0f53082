// Secrets of this installation (record keys, the support secret, the
// directory service account's password, ...): each one file in the Configs
// folder under the data root. A secret is used only when its file is a
// regular file of this user that nobody else can read (mode 0600 or
// stricter) and its size lies in the bounds the caller gives; its bytes are
// wiped when the holder goes.
#pragma once

#include <vector>

#include "platform/afx.h"

// Secret bytes, wiped before their memory is released.
class COSPSecretBytes {
public:
    COSPSecretBytes() = default;
    COSPSecretBytes(const COSPSecretBytes&) = delete;
    COSPSecretBytes& operator=(const COSPSecretBytes&) = delete;
    ~COSPSecretBytes() { Wipe(); }
    void Wipe();
    std::vector<BYTE> bytes;
};

CString OSPGetInstallationSecretPath(const char* name);
// FALSE with OSPLastError set ("No %s is configured ('%s')", "The %s '%s' is
// open to other users and is not used", "The %s '%s' cannot be used", where
// the first %s is what the secret is called) when the file is missing or
// unusable.
BOOL OSPReadInstallationSecret(const char* name, const char* what, DWORD minimumLength, DWORD maximumLength,
                               COSPSecretBytes& secret);
// Writes the secret (replacing any old one) with mode 0600 from the start,
// through a temporary file and a rename, so it is never readable by others
// nor half-written. FALSE with OSPLastError set.
BOOL OSPWriteInstallationSecret(const char* name, const char* what, const BYTE* secret, DWORD length);
// Overwrites the file's bytes, then removes it; TRUE when it is gone.
BOOL OSPRemoveInstallationSecret(const char* name);
