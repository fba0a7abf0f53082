// Descriptions and icons of file types for file lists. The platform's file
// type registry is the shared MIME database: an extension names a MIME type
// (the class), whose comment is the description and whose icon comes from
// the icon theme.
#pragma once

#include <QIcon>

#include "platform/afx.h"

// Extension with its dot, upper case (".TXT"). TRUE when the extension
// names a known type with a description. The icon location is the type's
// own theme icon, else its generic one, else empty when the theme has
// neither; a location is an icon name or file path, optionally followed by
// "," and an image index.
BOOL OSPGetFileTypeInfo(const char* extension, CString& description, CString& iconLocation);

// Any extension, with or without its dot, in any case; FALSE when empty.
BOOL OSPGetExtensionTypeInfo(const char* extension, CString& description, CString& iconLocation);

// The icon of an extension's type; the description is cleared first. FALSE
// when the type has no icon location or the icon cannot be loaded.
BOOL OSPGetExtensionIcon(const char* extension, QIcon& icon, CString& description);
QIcon OSPGetExtensionIconHandle(const char* extension);

// The same for a file path's extension.
BOOL OSPGetFileIcon(const char* path, QIcon& icon, CString& description);
QIcon OSPGetFileIconHandle(const char* path);

// Splits an icon location at its first "," into the icon's name or path and
// the image index (decimal, 0 without a comma).
void OSPSplitIconLocation(const char* location, CString& source, int& index);

// The icon a location names: a theme icon by name, or image `index` of an
// icon or image file; a null icon when there is none (a file holding no
// image, a negative index, which names a resource of another platform's
// program files).
QIcon OSPExtractIcon(const char* source, int index);
