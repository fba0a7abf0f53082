#include "utility/folders_names.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/known_folders.h"
#include "platform/user_names.h"
#include "utility/command_line_args.h"
#include "utility/paths.h"
#include "utility/paths_status.h"

namespace {

// The kept items. Callers may run on worker threads (logging names its files
// by the computer name), so the items are read and written under a lock.
struct FolderCache {
    std::mutex lock;
    CString moduleFileName;
    CString temp;
    CString windows;
    CString system;
    CString programData;
    CString userAppData;
    CString commonAppData;
    CString commonDocuments;
    CString commonFavorites;
    CString commonFiles;
    CString userName;
    CString computerName;
    CString clientName;
    bool clientLookedUp = false;
    uint32_t ipAddress = 0;
    CString ipAddressText;
};

FolderCache& Cache()
{
    static FolderCache cache;
    return cache;
}

// The item when kept; otherwise computed (outside the lock, as computing may
// ask for other items) and kept when not empty.
CString Kept(CString FolderCache::*item, CString (*compute)())
{
    FolderCache& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        if (!(cache.*item).IsEmpty())
            return cache.*item;
    }
    const CString value = compute();
    std::lock_guard guard(cache.lock);
    if ((cache.*item).IsEmpty())
        cache.*item = value;
    return cache.*item;
}

// No separator at the end (the root "/" stays) and no "/./" inside.
CString NormalizedFolder(const char* text)
{
    CString folder(text);
    const bool rooted = !folder.IsEmpty() && OSPIsPathSeparator(folder[0]);
    OSPCollapseDotSegments(folder);
    OSPRemoveTrailingBackslashes(folder);
    if (folder.IsEmpty() && rooted)
        folder = "/";
    return folder;
}

CString JoinFolder(const CString& folder, const char* name)
{
    if (!name || !name[0])
        return folder;
    if (!folder.IsEmpty() && OSPIsPathSeparator(folder[folder.GetLength() - 1]))
        return folder + name;
    return folder + "/" + name;
}

CString ProgramFileArgument(bool& present)
{
    const char* argument = OSPGetCommandLineArguments().GetArgument(0);
    present = argument != nullptr;
    if (!argument)
        return CString();
    const CString text(argument);
    for (int i = 0; i < text.GetLength(); ++i) {
        if (OSPIsPathSeparator(text[i]))
            return text;
    }
    // A program started through PATH carries its bare name; the executable's
    // real path stands in for it.
    char path[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0)
        return text;
    return CString(path, static_cast<int>(length));
}

CString ShellFolder(int csidl)
{
    char path[MAX_PATH + 1] = {};
    SHGetFolderPath(nullptr, csidl, nullptr, 0, path);
    const CString folder = NormalizedFolder(path);
    return folder.IsEmpty() ? CString(".") : folder;
}

CString ComputeModuleFileName()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&OSPGetModuleFileName), &info) && info.dli_fname &&
        info.dli_fname[0] == '/') {
        char resolved[PATH_MAX];
        if (::realpath(info.dli_fname, resolved))
            return resolved;
    }
    // The main program: the running executable.
    char path[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
    return length > 0 ? CString(path, static_cast<int>(length)) : CString();
}

CString ComputeTempFolder()
{
    char path[1024];
    const DWORD length = GetTempPath(sizeof path, path);
    if (length == 0 || length >= sizeof path)
        return OSPGetApplicationFolder();
    return NormalizedFolder(path);
}

CString ComputeWindowsFolder()
{
    char path[1024];
    const UINT length = GetWindowsDirectory(path, sizeof path);
    return length == 0 || length >= sizeof path ? CString() : NormalizedFolder(path);
}

CString ComputeSystemFolder()
{
    char path[1024];
    const UINT length = GetSystemDirectory(path, sizeof path);
    return length == 0 || length >= sizeof path ? CString() : NormalizedFolder(path);
}

CString ComputeProgramDataFolder()
{
    std::string path;
    if (SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_CREATE, nullptr, &path) != S_OK || path.empty())
        path = qm::platform::XdgDataHome();
    return NormalizedFolder(path.c_str());
}

CString ComputeUserAppData() { return ShellFolder(CSIDL_APPDATA); }
CString ComputeCommonAppData() { return ShellFolder(CSIDL_COMMON_APPDATA); }
CString ComputeCommonDocuments() { return ShellFolder(CSIDL_COMMON_DOCUMENTS); }
CString ComputeCommonFavorites() { return ShellFolder(CSIDL_COMMON_FAVORITES); }

CString ComputeCommonFiles()
{
    const char* configured = std::getenv("CommonProgramFiles");
    CString folder = configured ? configured : "";
    if (folder.IsEmpty()) {
        std::string known;
        SHGetKnownFolderPath(FOLDERID_ProgramFilesCommon, KF_FLAG_DONT_VERIFY, nullptr, &known);
        folder = known;
    }
    folder = NormalizedFolder(folder);
    return OSPFolderExists(folder) ? folder : CString(".");
}

CString ComputeUserName()
{
    char name[1024];
    DWORD size = sizeof name;
    return GetUserName(name, &size) ? CString(name) : CString();
}

CString ComputeComputerName()
{
    char name[1024];
    DWORD size = sizeof name;
    return GetComputerName(name, &size) ? CString(name) : CString();
}

CString WithoutConsole(const CString& name) { return name.CompareNoCase("Console") == 0 ? CString() : name; }

}  // namespace

CString OSPGetApplicationFolder()
{
    bool present = false;
    const CString program = ProgramFileArgument(present);
    if (!present)
        return "/";
    const CString folder = NormalizedFolder(OSPGetFolder(program));
    if (folder.IsEmpty() && !program.IsEmpty() && OSPIsPathSeparator(program[0]))
        return "/";  // a program file right in the root folder
    return folder;
}

CString OSPGetApplicationFileName()
{
    bool present = false;
    const CString program = ProgramFileArgument(present);
    return present ? OSPGetFileName(program) : CString("~EXE~");
}

CString OSPGetModuleFileName() { return Kept(&FolderCache::moduleFileName, ComputeModuleFileName); }

CString OSPGetModuleFolder() { return NormalizedFolder(OSPGetFolder(OSPGetModuleFileName())); }

CString OSPGetTempFolder() { return Kept(&FolderCache::temp, ComputeTempFolder); }
CString OSPGetWindowsFolder() { return Kept(&FolderCache::windows, ComputeWindowsFolder); }
CString OSPGetSystemFolder() { return Kept(&FolderCache::system, ComputeSystemFolder); }
CString OSPGetProgramDataFolder() { return Kept(&FolderCache::programData, ComputeProgramDataFolder); }

CString OSPGetProgramDataSubfolder(const char* name) { return JoinFolder(OSPGetProgramDataFolder(), name); }
CString OSPGetMakerDataFolder() { return OSPGetProgramDataSubfolder("Orvane"); }
CString OSPGetMakerDataSubfolder(const char* name) { return JoinFolder(OSPGetMakerDataFolder(), name); }

CString OSPGetUserAppDataFolder() { return Kept(&FolderCache::userAppData, ComputeUserAppData); }
CString OSPGetCommonAppDataFolder() { return Kept(&FolderCache::commonAppData, ComputeCommonAppData); }
CString OSPGetCommonDocumentsFolder() { return Kept(&FolderCache::commonDocuments, ComputeCommonDocuments); }
CString OSPGetCommonFavoritesFolder() { return Kept(&FolderCache::commonFavorites, ComputeCommonFavorites); }
CString OSPGetCommonFilesFolder() { return Kept(&FolderCache::commonFiles, ComputeCommonFiles); }

CString OSPGetUserName() { return Kept(&FolderCache::userName, ComputeUserName); }

CString OSPGetClientName()
{
    FolderCache& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        if (cache.clientLookedUp)
            return cache.clientName;
    }
    const char* variable = std::getenv("CLIENTNAME");
    CString name = WithoutConsole(variable ? variable : "");
    if (name.IsEmpty())
        name = WithoutConsole(qm::platform::RemoteClientName());
    std::lock_guard guard(cache.lock);
    if (!cache.clientLookedUp) {
        cache.clientName = name;
        cache.clientLookedUp = true;
    }
    return cache.clientName;
}

CString OSPGetComputerName(BOOL preferClient)
{
    if (preferClient) {
        const CString client = OSPGetClientName();
        if (!client.IsEmpty())
            return client;
    }
    return Kept(&FolderCache::computerName, ComputeComputerName);
}

CString OSPGetDefaultComputerName() { return OSPGetComputerName(FALSE); }

uint32_t OSPGetLocalIPAddress()
{
    FolderCache& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        if (cache.ipAddress != 0)
            return cache.ipAddress;
    }
    char host[1024] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::strcpy(host, "localhost");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &results) != 0 || !results)
        return 0;
    const auto* address = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    const uint32_t value = address->sin_addr.s_addr;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    ::freeaddrinfo(results);
    if (value == 0)
        return 0;
    std::lock_guard guard(cache.lock);
    cache.ipAddress = value;
    cache.ipAddressText = text;
    return value;
}

CString OSPGetLocalIPAddressText()
{
    const uint32_t address = OSPGetLocalIPAddress();
    FolderCache& cache = Cache();
    std::lock_guard guard(cache.lock);
    if (address == 0 || cache.ipAddress == 0) {
        // Nothing resolved: the dotted form of 0, as inet_ntoa gives it.
        return "0.0.0.0";
    }
    return cache.ipAddressText;
}

void OSPClearFolderCache()
{
    FolderCache& cache = Cache();
    std::lock_guard guard(cache.lock);
    for (CString FolderCache::*item :
         {&FolderCache::moduleFileName, &FolderCache::temp, &FolderCache::windows, &FolderCache::system,
          &FolderCache::programData, &FolderCache::userAppData, &FolderCache::commonAppData,
          &FolderCache::commonDocuments, &FolderCache::commonFavorites, &FolderCache::commonFiles,
          &FolderCache::userName, &FolderCache::computerName, &FolderCache::clientName, &FolderCache::ipAddressText})
        (cache.*item).Empty();
    cache.clientLookedUp = false;
    cache.ipAddress = 0;
}
