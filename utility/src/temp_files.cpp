/*
 * Keeps track of temporary files and work folders and removes them at clean-up. Loose files belong
 * to a base record, while each work folder has its own record, found by id. Clean-up runs on
 * request, or in the destructor when that is switched on. OSPIsProtectedFolder guards the two
 * far-reaching steps, adopting what already lies in the base folder and deleting that folder as a
 * whole.
 */
#include "utility/temp_files.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "utility/folders.h"
#include "utility/paths_status.h"

namespace {

constexpr DWORD kTempPathBufferSize = 1024;
constexpr const char* kFallbackTempFolder = "/tmp";

// Not owned: setting another tracker deletes nothing, so the pointer has to be cleared before the
// tracker it names is destroyed.
COSPTempFileTracker* g_processTracker = nullptr;

bool IsSeparator(char ch) { return ch == '/' || ch == '\\'; }

// The absolute form with links resolved as far as the path exists.
std::string Resolved(const std::string& path)
{
    // The error code overload does not throw for file-system errors; a failure gives an empty
    // string, which the callers take as unknown.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return std::string();
    std::string text = resolved.string();
    // Paths are compared as text, so a trailing slash must go; the size check keeps "/" itself.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// TRUE when folder is the candidate or one of its ancestors.
bool ContainsOrIs(const std::string& folder, const std::string& candidate)
{
    if (candidate.empty())
        return false;
    if (candidate == folder)
        return true;
    // The added slash keeps "/data/tmp" from counting as an ancestor of "/data/tmpfiles". The root
    // already ends in one, and "//" would match no resolved path.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return candidate.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void OSPSetProcessTempFileTracker(COSPTempFileTracker* tracker) { g_processTracker = tracker; }

COSPTempFileTracker* OSPGetProcessTempFileTracker() { return g_processTracker; }

BOOL OSPIsProtectedFolder(const char* path)
{
    if (!path || !*path)
        return FALSE;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return FALSE;
    const std::string folder = Resolved(path);
    if (folder.empty())
        return TRUE;  // cannot tell what it is: keep it
    if (folder == "/")
        return TRUE;
    // The top folder of a mounted file system is protected, but folders below it are not on that
    // account.
    const auto mount = qm::platform::FindMount(folder.c_str());
    if (mount && Resolved(mount->mountPoint) == folder)
        return TRUE;

    using namespace qm::platform;
    const std::string protectedFolders[] = {
        HomeFolder(),
        DataRoot(),
        ProgramFolder(kBinFolderName),
        ProgramFolder(kConfigsFolderName),
        ProgramFolder(kLogsFolderName),
        ProgramFolder(kDatabasesFolderName),
        XdgConfigHome(),
        XdgDataHome(),
        TempFolder(),
    };
    // Protection reaches upwards: if the home folder is "/home/user", then "/home" is protected as
    // well, while "/home/user/work" is not protected by that entry.
    for (const std::string& candidate : protectedFolders) {
        if (!candidate.empty() && ContainsOrIs(folder, Resolved(candidate)))
            return TRUE;
    }
    return FALSE;
}

// The base record has to exist before SetBaseFolder runs, because that writes the path into it.
COSPTempFileTracker::COSPTempFileTracker()
    : m_baseRecord(std::make_unique<COSPTempFileTrackerSubDir>("", COSPTempFileTrackerSubDir::kBaseFolderId, FALSE))
{
    SetBaseFolder(nullptr);
}

COSPTempFileTracker::~COSPTempFileTracker()
{
    if (m_cleanUpOnDestruction)
        CleanUp();
}

BOOL COSPTempFileTracker::SetBaseFolder(const char* path)
{
    // A null path selects the system's temporary folder, while an empty path is stored as it is
    // and gives FALSE.
    CString folder;
    if (path) {
        folder = path;
    } else {
        char buffer[kTempPathBufferSize];
        const DWORD length = GetTempPath(kTempPathBufferSize, buffer);
        // GetTempPath returns 0 on failure and the needed size when the buffer is too small; both
        // cases use the fallback.
        folder = length > 0 && length < kTempPathBufferSize ? buffer : kFallbackTempFolder;
    }
    // One trailing separator is dropped because the paths built later add their own; a lone "/"
    // stays.
    if (folder.GetLength() > 1 && IsSeparator(folder[folder.GetLength() - 1]))
        folder = folder.Left(folder.GetLength() - 1);
    m_baseFolder = folder;
    m_baseRecord->SetPath(folder);
    if (folder.IsEmpty())
        return FALSE;
    return OSPFolderExists(folder) || OSPCreateFolderPath(folder);
}

int COSPTempFileTracker::CreateWorkFolder()
{
    // Without a base folder the name would land in the file-system root.
    if (m_baseFolder.IsEmpty())
        return -1;
    // The time in seconds is only a starting number. If WIP1700000000 is taken by a file or a
    // folder, WIP1700000001 is tried, and so on.
    unsigned long number = static_cast<uint32_t>(std::time(nullptr));
    CString path;
    path.Format("%s/WIP%lu", m_baseFolder.GetString(), number);
    while (OSPFolderExists(path) || OSPFileExists(path))
        path.Format("%s/WIP%lu", m_baseFolder.GetString(), ++number);
    if (!CreateDirectory(path))
        return -1;
    // The id is used up only once the folder exists. Callers keep the id and not the position,
    // since positions shift when records are erased.
    const int id = m_nextWorkFolderId++;
    m_workFolders.push_back(std::make_unique<COSPTempFileTrackerSubDir>(path, id, TRUE));
    return id;
}

int COSPTempFileTracker::FindWorkFolder(int id) const
{
    for (size_t i = 0; i < m_workFolders.size(); ++i) {
        if (m_workFolders[i]->GetId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

CString COSPTempFileTracker::GetWorkFolderPath(int id) const
{
    const int index = FindWorkFolder(id);
    // An unknown id gives the base folder, so the result alone does not show whether the id was
    // found.
    return index < 0 ? m_baseFolder : m_workFolders[static_cast<size_t>(index)]->GetPath();
}

BOOL COSPTempFileTracker::RescanWorkFolder(int id)
{
    const int index = FindWorkFolder(id);
    if (index < 0)
        return FALSE;
    m_workFolders[static_cast<size_t>(index)]->ScanFolder();
    return TRUE;
}

int COSPTempFileTracker::TrackFile(const char* path, int* index) { return m_baseRecord->TrackFile(path, index); }

void COSPTempFileTracker::AdoptExisting(BOOL includeFolders)
{
    // Whatever lies in such a folder belongs to others.
    if (OSPIsProtectedFolder(m_baseFolder))
        return;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(m_baseRecord->PathOf("*.*"), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // These entries name the folder itself and its parent; recording them would put both up
        // for clean-up.
        if (std::string(data.cFileName) == "." || std::string(data.cFileName) == "..")
            continue;
        const CString path = m_baseRecord->PathOf(data.cFileName);
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // A link is removed itself at clean-up, never what it points at.
            m_baseRecord->TrackFile(path);
        } else if (includeFolders) {
            auto record = std::make_unique<COSPTempFileTrackerSubDir>(path, m_nextWorkFolderId++, FALSE);
            record->ScanFolder();
            m_workFolders.push_back(std::move(record));
        }
    } while (FindNextFile(find, &data));
    FindClose(find);
}

void COSPTempFileTracker::CleanUp()
{
    // Work folders go before the base folder, which may contain them. A record is cleaned before
    // it is erased, as erasing destroys it.
    while (!m_workFolders.empty()) {
        m_workFolders.front()->CleanUp();
        m_workFolders.erase(m_workFolders.begin());
    }
    m_baseRecord->CleanUp();
    // The whole tree goes only if the option is on, the path is not empty and the folder is not
    // protected at this moment.
    if (m_deleteBaseFolder && !m_baseFolder.IsEmpty() && !OSPIsProtectedFolder(m_baseFolder))
        OSPDeleteFolderTree(m_baseFolder, TRUE);
}
