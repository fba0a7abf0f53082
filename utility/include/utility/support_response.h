// The answer to a support password-reset challenge: HMAC-SHA-256 under this
// installation's support secret over the mixing value and the three
// challenge values (each four bytes, little-endian, in that order); the
// response is the first four bytes of the MAC read big-endian. Only someone
// who holds the installation's secret can answer.
//
// The secret lives in "SupportSecret.key" in the Configs folder under the
// data root and must be a regular file of this user, readable by nobody
// else (mode 0600 or stricter), of 16 to 4096 bytes. Without such a file
// the reset path is off: OSPSupportResponse fails.
#pragma once

#include "platform/afx.h"

constexpr DWORD kSupportSecretMinimumLength = 16;
constexpr DWORD kSupportSecretMaximumLength = 4096;

CString OSPGetSupportSecretPath();
// Writes the secret (replacing any old one) with mode 0600; FALSE with
// OSPLastError set when it cannot or the length is out of range.
BOOL OSPInstallSupportSecret(const BYTE* secret, DWORD length);
// FALSE with OSPLastError set when no usable secret is configured.
BOOL OSPSupportResponse(DWORD mixing, DWORD challenge1, DWORD challenge2, DWORD challenge3, DWORD& response);
