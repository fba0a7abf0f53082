// A file-backed registry with the Win32 registry's shape: keys with
// subkeys and typed values, names compared without regard to (ASCII) case and
// kept as written, one SQLite file per hive, safe for several processes.
//
//   HKEY_LOCAL_MACHINE   <data root>/Registry/HKLM.db
//   HKEY_CURRENT_USER    $XDG_CONFIG_HOME/QuillmossKRM/Registry/HKCU.db
//   HKEY_USERS           <data root>/Registry/HKU.db
//   HKEY_CLASSES_ROOT    HKEY_LOCAL_MACHINE\SOFTWARE\Classes
//   HKEY_CURRENT_CONFIG  HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Hardware Profiles\Current
//
// The process is 64-bit, so its default view is the 64-bit one; with
// KEY_WOW64_32KEY keys below HKEY_LOCAL_MACHINE\SOFTWARE are looked up in
// SOFTWARE\WOW6432Node, as 32-bit programs see them. Key paths use '\' as the
// only separator. Values keep their bytes exactly as written (a REG_SZ value
// has a terminator only when its writer stored one). Volatile keys are kept
// like others. A hive file is created on the first write; reading a missing
// hive finds no keys.
#pragma once

#include <string>

#include "platform/win_types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define QM_PREDEFINED_HKEY(value) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(value))))
#define HKEY_CLASSES_ROOT QM_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER QM_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QM_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS QM_PREDEFINED_HKEY(0x80000003u)
#define HKEY_CURRENT_CONFIG QM_PREDEFINED_HKEY(0x80000005u)

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Key options and creation results.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name (one path component) and value name, in bytes.
constexpr DWORD kRegistryMaxKeyNameLength = 255;
constexpr DWORD kRegistryMaxValueNameLength = 16383;

// All functions return ERROR_SUCCESS or a Win32 error number (they do not
// change the thread's last error): ERROR_FILE_NOT_FOUND for a missing key or
// value, ERROR_INVALID_HANDLE for an unknown or closed handle,
// ERROR_ACCESS_DENIED for a right the handle lacks or a hive that cannot be
// written, ERROR_KEY_DELETED for a key deleted since it was opened,
// ERROR_MORE_DATA / ERROR_NO_MORE_ITEMS as on Windows, ERROR_BADDB for a hive
// file that is not a registry, ERROR_REGISTRY_IO_FAILED for other storage
// failures. A null or empty value name means the key's default value.
LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access,
                       const void* security, PHKEY result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);

// Type and data of a value; data may be null to ask for type and size. A
// buffer smaller than the data gives ERROR_MORE_DATA with the size needed.
LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LSTATUS RegDeleteValue(HKEY key, const char* valueName);

// Subkeys come in the order of their names, values in the order they were
// first written. nameSize: the buffer's size in bytes on entry, the name's
// length without terminator on return.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass,
                     DWORD* classSize, FILETIME* lastWriteTime);
LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* dataSize);
// Counts and longest lengths of a key's subkeys and values (each optional).
LSTATUS RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime);

// Deletes a subkey that has no subkeys of its own (ERROR_ACCESS_DENIED
// otherwise), with its values. RegDeleteKeyEx takes the view flag.
LSTATUS RegDeleteKey(HKEY key, const char* subKey);
LSTATUS RegDeleteKeyEx(HKEY key, const char* subKey, REGSAM access, DWORD reserved);
// Deletes a subkey with everything below it; a null subKey empties the key.
LSTATUS RegDeleteTree(HKEY key, const char* subKey);
// Writes are durable when they return; kept for callers that flush.
LSTATUS RegFlushKey(HKEY key);

namespace qm::platform {

// The hive file a predefined key is stored in (for tools and tests).
std::string RegistryHivePath(HKEY predefinedKey);

}  // namespace qm::platform
