// The stored form of a password in a 128-byte field of a user record:
// "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (PBKDF2-HMAC-SHA256, a 16-byte
// random salt, salt and hash in base64 with padding). A field that does not
// parse as that whole is the plain text an earlier version wrote.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

// New and re-hashed passwords; fields written with fewer (earlier versions
// used 100,000) still verify and are re-hashed at the next sign-in.
constexpr DWORD kKRMPasswordHashIterations = 600000;

// Writes the hashed form of the password into the field (NUL-padded);
// FALSE when no random salt could be drawn (the field is then emptied).
BOOL KRMHashPassword(const char* password, char* field, size_t width);
// TRUE when the field holds the hashed form (which may still be of another
// password).
BOOL KRMIsHashedPassword(const char* field, size_t width);
// Whether the password is the one the field stores, hashed or as earlier
// text; compared in constant time. An empty field matches only an empty
// password.
BOOL KRMPasswordMatches(const char* field, size_t width, const char* password);
// TRUE when the field is hashed with fewer iterations than new passwords get.
BOOL KRMPasswordHashIsWeak(const char* field, size_t width);
// Replaces a plain-text field by its hashed form; an empty field stays
// empty (an unused history entry) and a hashed one as it is.
BOOL KRMUpgradePasswordField(char* field, size_t width);
