#include "utility/application_locations.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/registry.h"
#include "utility/folders_names.h"
#include "utility/paths_status.h"

namespace {

constexpr DWORD kMaxLocationLength = 1023;

void WriteText(const char* keyPath, const char* name, const CString& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_WRITE, &key) != ERROR_SUCCESS &&
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return;
    // The terminating NUL is part of the stored value.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                  static_cast<DWORD>(text.GetLength() + 1));
    RegCloseKey(key);
}

}  // namespace

CString OSPGetApplicationLocation(const char* applicationName)
{
    HKEY key = nullptr;
    if (applicationName == nullptr ||
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, kOSPApplicationLocationsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = RegQueryValueEx(key, applicationName, nullptr, &type, nullptr, &size);
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueEx(key, applicationName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
    size = std::min(size, kMaxLocationLength);
    return CString(buffer.data(), static_cast<int>(strnlen(buffer.data(), size)));
}

BOOL OSPIsApplicationInstalled(const char* applicationName)
{
    CString folder = OSPGetApplicationLocation(applicationName);
    return !folder.IsEmpty() && OSPFolderExists(folder);
}

void OSPRegisterApplicationLocation(const char* applicationName)
{
    if (applicationName == nullptr)
        return;
    const CString folder = OSPGetApplicationFolder();
    CString fullPath = folder;
    if (fullPath.IsEmpty() || fullPath[fullPath.GetLength() - 1] != '/')
        fullPath += "/";
    fullPath += OSPGetApplicationFileName();
    if (folder.CompareNoCase(OSPGetApplicationLocation(applicationName)) != 0)
        WriteText(kOSPApplicationLocationsKey, applicationName, folder);
    WriteText(kOSPApplicationFullPathsKey, applicationName, fullPath);
}
