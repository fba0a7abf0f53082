#include "platform/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/win_error.h"

namespace qm::platform {
namespace {

std::mutex g_knownFoldersOverrideLock;
std::string g_dataRootOverride;

std::string KnownFoldersEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string XdgBase(const char* variable, const char* defaultBelowHome)
{
    const std::string value = KnownFoldersEnvironment(variable);
    // XDG base folders ignore relative values.
    if (!value.empty() && value.front() == '/')
        return WithoutTrailingSeparators(value);
    return HomeFolder() + "/" + defaultBelowHome;
}

bool KnownFoldersIsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies text with its terminator when it fits; the Windows size rules.
DWORD KnownFoldersCopyOut(const std::string& text, char* buffer, DWORD bufferSize)
{
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer || bufferSize < needed)
        return needed;
    std::memcpy(buffer, text.c_str(), needed);
    return needed - 1;
}

// A line of user-dirs.dirs: XDG_<NAME>_DIR="$HOME/..." or an absolute path.
bool ParseUserDirLine(const std::string& line, const std::string& key, std::string& folder)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
        return false;
    size_t pos = start + key.size();
    if (pos >= line.size() || line[pos] != '=')
        return false;
    std::string value = line.substr(pos + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return false;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0)
        value = HomeFolder() + value.substr(5);
    else if (value.empty() || value.front() != '/')
        return false;
    folder = WithoutTrailingSeparators(value);
    return true;
}

}  // namespace

std::string HomeFolder()
{
    std::string home = KnownFoldersEnvironment("HOME");
    if (!home.empty())
        return WithoutTrailingSeparators(home);
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return WithoutTrailingSeparators(result->pw_dir);
    return "/";
}

std::string XdgDataHome() { return XdgBase("XDG_DATA_HOME", ".local/share"); }
std::string XdgConfigHome() { return XdgBase("XDG_CONFIG_HOME", ".config"); }
std::string XdgCacheHome() { return XdgBase("XDG_CACHE_HOME", ".cache"); }

std::string XdgUserFolder(const char* name, const char* fallback)
{
    const std::string key = std::string("XDG_") + name + "_DIR";
    std::ifstream file(XdgConfigHome() + "/user-dirs.dirs");
    std::string line;
    std::string folder;
    while (std::getline(file, line)) {
        if (ParseUserDirLine(line, key, folder))
            return folder;
    }
    return HomeFolder() + "/" + fallback;
}

std::string DataRoot()
{
    {
        std::lock_guard lock(g_knownFoldersOverrideLock);
        if (!g_dataRootOverride.empty())
            return g_dataRootOverride;
    }
    const std::string configured = KnownFoldersEnvironment(kDataRootVariable);
    if (!configured.empty())
        return WithoutTrailingSeparators(configured);
    return XdgDataHome() + "/" + kProductFolderName;
}

void SetDataRootOverride(const std::string& path)
{
    std::lock_guard lock(g_knownFoldersOverrideLock);
    g_dataRootOverride = path.empty() ? std::string() : WithoutTrailingSeparators(path);
}

std::string ProgramFolder(const char* name) { return DataRoot() + "/" + name; }

std::string TempFolder()
{
    const std::string configured = KnownFoldersEnvironment("TMPDIR");
    if (!configured.empty() && configured.front() == '/')
        return WithoutTrailingSeparators(configured);
    return "/tmp";
}

bool CreateFolderPath(const std::string& path)
{
    if (path.empty())
        return false;
    if (KnownFoldersIsFolder(path))
        return true;
    size_t pos = 0;
    while ((pos = path.find('/', pos + 1)) != std::string::npos) {
        const std::string prefix = path.substr(0, pos);
        if (!KnownFoldersIsFolder(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    return KnownFoldersIsFolder(path);
}

}  // namespace qm::platform

using namespace qm::platform;

DWORD GetTempPath(DWORD bufferSize, char* buffer)
{
    std::string folder = TempFolder();
    if (folder != "/")
        folder += '/';
    return KnownFoldersCopyOut(folder, buffer, bufferSize);
}

UINT GetWindowsDirectory(char* buffer, UINT bufferSize) { return KnownFoldersCopyOut(DataRoot(), buffer, bufferSize); }

UINT GetSystemDirectory(char* buffer, UINT bufferSize) { return KnownFoldersCopyOut(ProgramFolder(kBinFolderName), buffer, bufferSize); }

const GUID FOLDERID_ProgramFiles = {0x905e63b6, 0xc1bf, 0x494e, {0xb2, 0x9c, 0x65, 0xb7, 0x32, 0xd3, 0xd2, 0x1a}};
const GUID FOLDERID_ProgramFilesX64 = {0x6d809377, 0x6af0, 0x444b, {0x89, 0x57, 0xa3, 0x77, 0x3f, 0x02, 0x20, 0x0e}};
const GUID FOLDERID_ProgramFilesX86 = {0x7c5a40ef, 0xa0fb, 0x4bfc, {0x87, 0x4a, 0xc0, 0xf2, 0xe0, 0xb9, 0xfa, 0x8e}};
const GUID FOLDERID_ProgramFilesCommon = {0xf7f1ed05, 0x9f6d, 0x47a2, {0xaa, 0xae, 0x29, 0xd3, 0x17, 0xc6, 0xf0, 0x66}};
const GUID FOLDERID_ProgramData = {0x62ab5d82, 0xfdc1, 0x4dc3, {0xa9, 0xdd, 0x07, 0x0d, 0x1d, 0x49, 0x5d, 0x97}};
const GUID FOLDERID_RoamingAppData = {0x3eb685db, 0x65f9, 0x4cf6, {0xa0, 0x3a, 0xe3, 0xef, 0x65, 0x72, 0x9f, 0x3d}};
const GUID FOLDERID_LocalAppData = {0xf1b32785, 0x6fba, 0x4fcf, {0x9d, 0x55, 0x7b, 0x8e, 0x7f, 0x15, 0x70, 0x91}};
const GUID FOLDERID_Documents = {0xfdd39ad0, 0x238f, 0x46af, {0xad, 0xb4, 0x6c, 0x85, 0x48, 0x03, 0x69, 0xc7}};
const GUID FOLDERID_PublicDocuments = {0xed4824af, 0xdce4, 0x45a8, {0x81, 0xe2, 0xfc, 0x79, 0x65, 0x08, 0x36, 0x34}};
const GUID FOLDERID_Desktop = {0xb4bfcc3a, 0xdb2c, 0x424c, {0xb0, 0x29, 0x7f, 0xe9, 0x9a, 0x87, 0xc6, 0x41}};
const GUID FOLDERID_PublicDesktop = {0xc4aa340d, 0xf20f, 0x4863, {0xaf, 0xef, 0xf8, 0x7e, 0xf2, 0xe6, 0xba, 0x25}};
const GUID FOLDERID_StartMenu = {0x625b53c3, 0xab48, 0x4ec1, {0xba, 0x1f, 0xa1, 0xef, 0x41, 0x46, 0xfc, 0x19}};
const GUID FOLDERID_CommonStartMenu = {0xa4115719, 0xd62e, 0x491d, {0xaa, 0x7c, 0xe7, 0x4b, 0x8b, 0xe3, 0xb0, 0x67}};
const GUID FOLDERID_Startup = {0xb97d20bb, 0xf46a, 0x4c97, {0xba, 0x10, 0x5e, 0x36, 0x08, 0x43, 0x08, 0x54}};
const GUID FOLDERID_Favorites = {0x1777f761, 0x68ad, 0x4d8a, {0x87, 0xbd, 0x30, 0xb7, 0x59, 0xfa, 0x33, 0xdd}};

namespace {

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The folder a known folder stands for; false for folders this desktop lacks.
bool KnownFolderLocation(const GUID& id, std::string& path)
{
    if (SameGuid(id, FOLDERID_ProgramFiles) || SameGuid(id, FOLDERID_ProgramFilesX64) ||
        SameGuid(id, FOLDERID_ProgramFilesX86) || SameGuid(id, FOLDERID_ProgramFilesCommon) ||
        SameGuid(id, FOLDERID_ProgramData) || SameGuid(id, FOLDERID_LocalAppData))
        path = XdgDataHome();
    else if (SameGuid(id, FOLDERID_RoamingAppData))
        path = XdgConfigHome();
    else if (SameGuid(id, FOLDERID_Documents))
        path = XdgUserFolder("DOCUMENTS", "Documents");
    else if (SameGuid(id, FOLDERID_PublicDocuments))
        path = XdgUserFolder("PUBLICSHARE", "Public");
    else if (SameGuid(id, FOLDERID_Desktop) || SameGuid(id, FOLDERID_PublicDesktop))
        path = XdgUserFolder("DESKTOP", "Desktop");
    else if (SameGuid(id, FOLDERID_StartMenu) || SameGuid(id, FOLDERID_CommonStartMenu))
        path = XdgDataHome() + "/applications";
    else if (SameGuid(id, FOLDERID_Startup))
        path = XdgConfigHome() + "/autostart";
    else
        return false;
    return true;
}

const GUID* KnownFolderOfCsidl(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return &FOLDERID_Desktop;
    case CSIDL_COMMON_DESKTOPDIRECTORY:
        return &FOLDERID_PublicDesktop;
    case CSIDL_PERSONAL:
        return &FOLDERID_Documents;
    case CSIDL_COMMON_DOCUMENTS:
        return &FOLDERID_PublicDocuments;
    case CSIDL_FAVORITES:
    case CSIDL_COMMON_FAVORITES:
        return &FOLDERID_Favorites;
    case CSIDL_STARTUP:
    case CSIDL_COMMON_STARTUP:
        return &FOLDERID_Startup;
    case CSIDL_STARTMENU:
        return &FOLDERID_StartMenu;
    case CSIDL_COMMON_STARTMENU:
        return &FOLDERID_CommonStartMenu;
    case CSIDL_APPDATA:
        return &FOLDERID_RoamingAppData;
    case CSIDL_LOCAL_APPDATA:
        return &FOLDERID_LocalAppData;
    case CSIDL_COMMON_APPDATA:
        return &FOLDERID_ProgramData;
    case CSIDL_PROGRAM_FILES:
        return &FOLDERID_ProgramFiles;
    case CSIDL_PROGRAM_FILES_COMMON:
        return &FOLDERID_ProgramFilesCommon;
    default:
        return nullptr;
    }
}

// Resolves a special-folder number; the Windows and system folders have none
// of the newer identifiers.
bool SpecialFolderLocation(int csidl, std::string& path)
{
    if (csidl == CSIDL_WINDOWS) {
        path = DataRoot();
        return true;
    }
    if (csidl == CSIDL_SYSTEM) {
        path = ProgramFolder(kBinFolderName);
        return true;
    }
    const GUID* id = KnownFolderOfCsidl(csidl);
    return id && KnownFolderLocation(*id, path);
}

}  // namespace

HRESULT SHGetKnownFolderPath(const GUID& folderId, DWORD flags, HANDLE /*token*/, std::string* path)
{
    if (!path)
        return E_INVALIDARG;
    path->clear();
    std::string location;
    if (!KnownFolderLocation(folderId, location))
        return E_INVALIDARG;
    if (flags & KF_FLAG_CREATE) {
        if (!CreateFolderPath(location))
            return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
    } else if (!(flags & KF_FLAG_DONT_VERIFY) && !KnownFoldersIsFolder(location)) {
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    *path = location;
    return S_OK;
}

HRESULT SHGetFolderPath(void* /*window*/, int csidl, HANDLE /*token*/, DWORD /*flags*/, char* path)
{
    if (!path)
        return E_INVALIDARG;
    path[0] = '\0';
    const bool create = (csidl & CSIDL_FLAG_CREATE) != 0;
    std::string location;
    if (!SpecialFolderLocation(csidl & 0xFF, location))
        return E_INVALIDARG;
    if (location.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::memcpy(path, location.c_str(), location.size() + 1);
    if (create && !CreateFolderPath(location))
        return HRESULT_FROM_WIN32(Win32ErrorFromErrno(errno));
    return KnownFoldersIsFolder(location) ? S_OK : S_FALSE;
}

BOOL SHGetSpecialFolderPath(void* window, char* path, int csidl, BOOL create)
{
    const HRESULT result = SHGetFolderPath(window, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path);
    if (result != S_OK) {
        if (path)
            path[0] = '\0';
        return FALSE;
    }
    return TRUE;
}
