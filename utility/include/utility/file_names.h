// File-system-safe and unique file and folder names.
#pragma once

#include "platform/afx.h"

// Letters, digits, "-" and "~" stay; spaces and dots stay when asked; every
// other byte becomes "_". An empty result is the current time as "%lx".
CString OSPMakeSafeFileName(const char* text, BOOL keepSpaces, BOOL keepDots);
// "<folder>/<safe name>.<extension>", or with "_2", "_3", ... after the name
// while the candidate exists. Nothing is created.
CString OSPMakeUniqueFilePath(const char* folder, const char* name, const char* extension);
// The safe name cut or padded with "0" to 4 characters, then "0001", "0002",
// ... until the candidate is free.
CString OSPMakeUniqueShortFilePath(const char* folder, const char* name, const char* extension);
// The same, looked for from number `next` on (from 1 when it is 0), which
// then holds the number given: a caller naming many new files in one folder
// does not test the names it took already again for each file.
CString OSPMakeUniqueShortFilePath(const char* folder, const char* name, const char* extension, unsigned long& next);
// OSPMakeUniqueFilePath without extension; with create, the folder is made
// (empty text when that fails).
CString OSPMakeUniqueFolderPath(const char* parentFolder, const char* name, BOOL create);
