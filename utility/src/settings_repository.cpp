#include "utility/settings_repository.h"

#include <cstdlib>
#include <cstring>

#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/user_names.h"
#include "utility/folders_names.h"
#include "utility/paths.h"

namespace {

CString WithoutTrailingSeparators(const char* text)
{
    CString folder(text);
    const bool rooted = !folder.IsEmpty() && OSPIsPathSeparator(folder[0]);
    OSPRemoveTrailingBackslashes(folder);
    return folder.IsEmpty() && rooted ? CString("/") : folder;
}

// The name beside the file: "<folder>/<prefix>_<name>", or "<prefix>_<name>"
// for a file without a folder, which lies in the current folder.
CString Variant(const CString& folder, const CString& prefix, const CString& name)
{
    const CString file = prefix + "_" + name;
    if (folder.IsEmpty())
        return file;
    return OSPIsPathSeparator(folder[folder.GetLength() - 1]) ? folder + file : folder + "/" + file;
}

}  // namespace

COSPRepository::COSPRepository()
{
    m_settingsFile = OSPGetApplicationFolder();
    if (m_settingsFile.IsEmpty())
        m_settingsFile = "/";

    char path[4096];
    const DWORD length = GetTempPath(sizeof path, path);
    m_tempFolder = length > 0 && length < sizeof path ? WithoutTrailingSeparators(path) : CString();
    if (m_tempFolder.IsEmpty())
        m_tempFolder = OSPGetApplicationFolder();
    if (GetWindowsDirectory(path, sizeof path) < sizeof path)
        m_windowsFolder = path;
    if (GetSystemDirectory(path, sizeof path) < sizeof path)
        m_systemFolder = path;
}

COSPRepository::~COSPRepository() = default;

BOOL COSPRepository::SetPath(const char* path)
{
    m_settingsFile = path;
    CString name, folder;
    OSPSplitPath(path, name, folder);

    char user[1025] = {};
    DWORD userSize = sizeof user;
    const BOOL haveUser = GetUserName(user, &userSize);
    char computer[1025] = {};
    DWORD computerSize = sizeof computer;
    const BOOL haveComputer = GetComputerName(computer, &computerSize);
    if (!haveUser)
        user[0] = '\0';
    if (!haveComputer)
        computer[0] = '\0';

    m_userFile = Variant(folder, user, name);
    m_computerFile = Variant(folder, computer, name);
    return haveUser && haveComputer;
}

BOOL COSPRepository::ReadString(const char* section, const char* key, CString& text, const char* file) const
{
    if (!section || !key)
        return FALSE;
    char value[kValueBufferSize];
    GetPrivateProfileString(section, key, kKeyNotFound, value, sizeof value, file ? file : m_settingsFile.GetString());
    text = value;
    return std::strcmp(value, kKeyNotFound) != 0;
}

BOOL COSPRepository::ReadInt(const char* section, const char* key, int32_t& value, const char* file) const
{
    CString text;
    if (!ReadString(section, key, text, file))
        return FALSE;
    value = static_cast<int32_t>(std::atol(text));
    return TRUE;
}
