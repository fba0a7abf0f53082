#include "shell/program_data_cleanup.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "utility/folders.h"

namespace fs = std::filesystem;

namespace qm::shell {

namespace {

// The path with links resolved as far as it exists.
fs::path Resolved(const char* path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    if (error)
        resolved = fs::path(path).lexically_normal();
    return resolved;
}

// a equals b or lies inside it.
bool IsWithin(const fs::path& a, const fs::path& b)
{
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;  // the empty element of a trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

bool HoldsFallbinName(const CString& path)
{
    CString lower = path;
    lower.MakeLower();
    return lower.Find("fallbin") >= 0;
}

}  // namespace

bool IsProgramDataCleanupDue(double lastCleanUp, double now) { return std::fabs(now - lastCleanUp) >= 7.0; }

void CleanUpProgramData(const ProgramDataCleanup& cleanup, std::vector<CString>* deleted)
{
    if (cleanup.folder.IsEmpty())
        return;
    std::vector<fs::path> kept;
    for (const CString& folder : cleanup.keptFolders)
        if (!folder.IsEmpty())
            kept.push_back(Resolved(folder));
    if (!cleanup.fallbinFolder.IsEmpty())
        kept.push_back(Resolved(cleanup.fallbinFolder));

    auto excepted = [&](const fs::path& entry) {
        const CString text(entry.string().c_str());
        if (text.CompareNoCase(cleanup.fallbinFolder) == 0 || HoldsFallbinName(text))
            return true;
        // The entry where it points and the entry's own name: removing a link
        // inside a kept folder changes that folder too.
        const fs::path resolved = Resolved(text);
        const fs::path named = Resolved(entry.parent_path().c_str()) / entry.filename();
        for (const fs::path& folder : kept)
            if (IsWithin(resolved, folder) || IsWithin(folder, resolved) || IsWithin(named, folder))
                return true;
        return false;
    };

    std::error_code error;
    std::vector<fs::path> folders, files;
    for (const fs::directory_entry& entry : fs::directory_iterator(cleanup.folder.GetString(), error)) {
        std::error_code kind;
        if (entry.is_directory(kind) && !entry.is_symlink(kind))
            folders.push_back(entry.path());
        else
            files.push_back(entry.path());
    }
    for (const fs::path& folder : folders) {
        if (excepted(folder))
            continue;
        if (OSPDeleteFolderTree(folder.c_str(), TRUE) && deleted)
            deleted->push_back(folder.c_str());
    }
    for (const fs::path& file : files) {
        // A link that is a configured folder's path would leave that setting pointing nowhere.
        if (excepted(file))
            continue;
        if (OSPDeleteFile(file.c_str()) && deleted)
            deleted->push_back(file.c_str());
    }
}

}  // namespace qm::shell
