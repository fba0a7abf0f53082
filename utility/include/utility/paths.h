// Taking paths apart and putting them together. Both "/" and "\" separate
// path parts, so stored Windows-style paths still parse; paths we build use
// "/". A path may start with a drive ("C:") or a network share
// ("\\server\share", also written "//server/share"). Output parameters are
// cleared first. None of these touch the disk except where noted.
#pragma once

#include "platform/afx.h"

// TRUE for "/" and "\".
BOOL OSPIsPathSeparator(char ch);

// Shape of a path.
BOOL OSPIsUNCPath(const char* path);
BOOL OSPIsNetworkRoot(const char* path);
BOOL OSPHasExtension(const char* path, const char* extension);
BOOL OSPCheckNameLengths(const char* path, int baseLength, int extensionLength, BOOL exact);
BOOL OSPEndsWithBackslash(const char* text);

// Root: the drive ("C:"), the share ("\\srv\share", or "\\srv" when no
// separator follows the server), or empty.
void OSPGetPathRoot(const char* path, CString& root);
CString OSPGetRoot(const char* path);
// rest: the text after the root and the separator that follows it; the whole
// path when the root is empty.
void OSPSplitRoot(const char* path, CString& root, CString& rest);

// At the last separator: the file name after it, the folder before it.
void OSPSplitPath(const char* path, CString& fileName, CString& folder);
// At the last dot of the text (a dot in a folder name counts when the file
// name has none).
void OSPSplitExtension(const char* text, CString& base, CString& extension);
void OSPSplitPathParts(const char* path, CString& folder, CString& base, CString& extension);
CString OSPGetFileName(const char* path);
CString OSPGetFolder(const char* path);
CString OSPGetBaseName(const char* path);
CString OSPGetExtension(const char* path);
void OSPRemoveExtension(const char* path, CString& result);
CString OSPChangeExtension(const char* path, const char* extension);
// The folder joined with the path's file name.
CString OSPReplaceFolder(const char* path, const char* folder);

// Separators at either end ("Backslashes" for the names callers know).
void OSPRemoveTrailingBackslashes(CString& path);
void OSPRemoveLeadingBackslashes(CString& path);
// "/./" (or "\.\") found at index 1 or later becomes one separator.
void OSPCollapseDotSegments(CString& path);
// A doubled separator at index 1 or later becomes one; a leading pair (a
// network path) stays.
void OSPCollapseDoubleBackslashes(CString& path);

// The network form of a path on a network mount: the share "//server/share"
// followed by the rest of the path; the path unchanged when it is local.
// Reads the system's mount table.
CString OSPGetUNCPath(const char* path);
