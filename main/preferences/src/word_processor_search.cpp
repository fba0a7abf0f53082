/*
 * Looks for a word processor by file name under the folders of PATH and the LibreOffice program
 * folder, or under roots set by the caller. The search is limited in depth and in the number of
 * folders, so that a large tree cannot hold it up for long.
 */
#include "preferences/word_processor_search.h"

#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace qm::preferences {

namespace {

namespace fs = std::filesystem;

constexpr int kDeepestLevel = 8;
constexpr int kMostFolders = 20000;

std::vector<std::string>& RootsOverride()
{
    static std::vector<std::string> roots;
    return roots;
}

// Breadth first within the limits; the first match by name, compared without case.
std::string FindUnder(const fs::path& root, const char* name, int& foldersLeft)
{
    std::vector<fs::path> level = {root};
    for (int depth = 0; depth <= kDeepestLevel && !level.empty() && foldersLeft > 0; ++depth) {
        std::vector<fs::path> next;
        for (const fs::path& folder : level) {
            // The count is shared with the caller, so folders visited under one root leave fewer
            // for the next.
            if (--foldersLeft < 0)
                return {};
            std::error_code error;
            fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
            if (error)
                continue;
            for (const fs::directory_entry& entry : entries) {
                std::error_code kindError;
                // Skipping links avoids endless loops through linked folders. Linked files are
                // passed over as well.
                if (entry.is_symlink(kindError))
                    continue;
                if (entry.is_directory(kindError)) {
                    next.push_back(entry.path());
                    continue;
                }
                if (strcasecmp(entry.path().filename().c_str(), name) == 0 && entry.is_regular_file(kindError))
                    return entry.path().string();
            }
        }
        level = std::move(next);
    }
    return {};
}

}  // namespace

std::vector<std::string> WordProcessorSearchRoots()
{
    if (!RootsOverride().empty())
        return RootsOverride();
    std::vector<std::string> roots;
    if (const char* path = std::getenv("PATH")) {
        std::string folders(path);
        size_t start = 0;
        // Empty pieces are dropped: "/usr/bin::/bin" gives /usr/bin and /bin.
        while (start <= folders.size()) {
            const size_t end = folders.find(':', start);
            const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!folder.empty())
                roots.push_back(folder);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    roots.push_back("/usr/lib/libreoffice/program");
    return roots;
}

// An empty list brings back the search through PATH.
void SetWordProcessorSearchRoots(std::vector<std::string> roots) { RootsOverride() = std::move(roots); }

CString FindWordProcessor()
{
    const std::vector<std::string> roots = WordProcessorSearchRoots();
    for (const char* name : {"Winword.EXE", "soffice"}) {
        // Each name starts with a full allowance, spent across all roots. Every root is tried for
        // Winword.EXE before soffice is looked for.
        int foldersLeft = kMostFolders;
        for (const std::string& root : roots) {
            const std::string found = FindUnder(root, name, foldersLeft);
            if (!found.empty())
                return found.c_str();
        }
    }
    return {};
}

}  // namespace qm::preferences
