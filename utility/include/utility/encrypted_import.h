// Enciphered import files: an 8-byte identifier (0x897364D5, 0x8E9764B5, no
// version), a 256-byte key-check block (the check pattern below enciphered
// with standard RC4 keyed by the password), then the contents as one LZW
// section ending with its end code, enciphered with the container cipher
// keyed by the password from offset 264 on.
#pragma once

#include "platform/win_types.h"

constexpr DWORD kOSPEncryptedFileIdFirst = 0x897364D5;
constexpr DWORD kOSPEncryptedFileIdSecond = 0x8E9764B5;
constexpr int kOSPEncryptionCheckSize = 256;
constexpr int kOSPEncryptedContentOffset = 8 + kOSPEncryptionCheckSize;

// The plain check pattern that writers encipher into the key-check block:
// the bytes 0x00 to 0xFF in ascending order.
const BYTE* OSPGetEncryptionCheckPattern();

// TRUE when the file's first 8 bytes are the identifier.
BOOL OSPIsEncryptedFile(const char* path);

// TRUE when the key-check block deciphers to the check pattern with this key.
BOOL OSPIsValidEncryptionKey(const char* path, const BYTE* key, UINT length);

// Writes the deciphered and expanded contents to the destination. FALSE
// unless the whole stream up to its end code was written and the destination
// closed cleanly; the message is then in OSPLastError (except for a missing
// key) and both files are closed, so the caller can delete the destination.
BOOL OSPDecryptFile(const char* source, const char* destination, const BYTE* key, UINT length);
