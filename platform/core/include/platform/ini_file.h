// INI settings files with the Windows private-profile rules.
//
// Files are UTF-8 text (a byte-order mark is skipped) with LF or CR LF line
// ends; rewritten files keep the line ends they had (new files get CR LF).
// Sections ("[name]") and keys ("key=value") are found without regard to
// (ASCII) case; the first of several equal sections or keys wins. Names and
// values are trimmed of blanks and tabs; a value enclosed in a pair of equal
// quotes (' or ") loses them. Lines starting with ';' are comments. A file
// name without a folder lies in the Windows folder (GetWindowsDirectory).
//
// Buffer sizes count bytes including the terminator. A text that does not fit
// is cut at a UTF-8 character boundary.
#pragma once

#include "platform/win_types.h"

// The value of key in section, or the default (trailing blanks removed; empty
// when null) when the file, the section or the key is missing. Returns the
// length copied without terminator; bufferSize - 1 when the text was cut.
// A null section lists the section names, a null key the keys of the
// section: each name followed by a NUL, the list by one more NUL; the result
// counts every byte but the last NUL, and is bufferSize - 2 when cut.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD bufferSize, const char* fileName);
// The value as a number: leading blanks, a sign, and a "0x" (hexadecimal),
// "0o" (octal) or "0b" (binary) prefix are understood; reading stops at the
// first other character. The default when the key is missing or empty.
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* fileName);
// Sets the value, appending the key to its section and the section to the
// file as needed. A null value deletes the key, a null key the whole section.
// The file is replaced in one step (a temporary file renamed over it), so
// readers never see half a file; writers in the same folder take turns, in
// this and in other processes. FALSE with the last error on failure.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// The section names as a NUL-separated list (as with a null section above).
DWORD GetPrivateProfileSectionNames(char* buffer, DWORD bufferSize, const char* fileName);
// The lines "key=value" of a section as a NUL-separated list, comments left
// out; the result as for the lists above.
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD bufferSize, const char* fileName);
