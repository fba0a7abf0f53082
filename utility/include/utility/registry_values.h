// Single text values of the registry, named by one full path: the root
// name, the key path and the value name joined by backslashes, for example
// "HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\Viewer\Path". Keys are looked for in
// both registry views. Failures leave a translated text in OSPLastError.
#pragma once

#include "platform/afx.h"
#include "platform/registry.h"

// The predefined key a root name stands for, compared exactly
// ("HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
// "HKEY_LOCAL_MACHINE", "HKEY_USERS"); any other text means HKEY_LOCAL_MACHINE.
HKEY OSPParseRegistryRoot(const char* rootName);

// Opens the key with the access mask as given, then in the 64-bit view, then
// in the 32-bit view; the first success wins. FALSE with "Unable to open the
// key %s" when all fail. The caller closes the key.
BOOL OSPOpenRegistryKey(HKEY root, const char* keyPath, REGSAM access, HKEY& key);

// TRUE for REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ.
BOOL OSPIsRegistryTextType(DWORD type);

// Splits a full path: the root name before the first backslash, then the key
// path and the value name at the last one. TRUE when both backslashes exist
// and neither the key path nor the value name is empty.
BOOL OSPSplitRegistryValuePath(const char* fullPath, HKEY& root, CString& keyPath, CString& valueName);
BOOL OSPSplitRegistryValuePathText(const char* fullPath, CString& rootName, CString& keyPath, CString& valueName);

// The value as text: a multi-string gives its first string, an expandable
// string comes unexpanded. FALSE for a missing key or value or a value that
// is not text, with the reason in OSPLastError.
BOOL OSPReadRegistryText(HKEY root, const char* keyPath, const char* valueName, CString& text);
BOOL OSPReadRegistryTextByPath(const char* fullPath, CString& text);
