// The product version held in a program file's version data, parsed,
// formatted and compared. A version is four unsigned 32-bit numbers.
#pragma once

#include "platform/afx.h"

// The ProductVersion text of a version-information block (the US English
// Unicode table, else the first listed translation).
BOOL OSPQueryProductVersion(const void* versionBlock, CString& text);
// Empty when the file has no version data or it cannot be read.
CString OSPGetFileProductVersion(const char* path);
// Numbers between the dots; three numbers fill the first, second and fourth.
BOOL OSPParseVersionText(const char* text, DWORD& first, DWORD& second, DWORD& third, DWORD& fourth);
BOOL OSPGetFileVersionNumbers(const char* path, DWORD& first, DWORD& second, DWORD& third, DWORD& fourth);
// -1, 0 or 1; a first version whose major number is 0 counts as newer.
int OSPCompareVersions(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD b1, DWORD b2, DWORD b3, DWORD b4);
// Fills "%s"/"%v" (long form), "%d" (dotted), "%1".."%4"/"%v1".."%v4".
CString OSPFormatVersionText(DWORD first, DWORD second, DWORD third, DWORD fourth, const char* format);
// "<Unknown Version>" when the file's numbers cannot be read.
CString OSPFormatFileVersion(const char* path, const char* format);
CString OSPGetFileVersionText(const char* path);
CString OSPGetApplicationVersionText();
