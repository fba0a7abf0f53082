#include "platform/drop_files.h"

#include <cstring>

#include "platform/global_memory.h"

namespace qm::platform {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The decoded path of one URI, false when it is not a local file.
bool LocalPath(std::string_view uri, std::string& out)
{
    if (!StartsWithNoCase(uri, "file:"))
        return false;
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return false;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
            return false;
        rest.remove_prefix(slash);
    }
    // A NUL, raw or escaped, would end the path in the block early.
    if (rest.empty() || rest.front() != '/' || rest.find('\0') != std::string_view::npos)
        return false;
    // A query or fragment is not part of a file's path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    out.clear();
    out.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out.push_back(rest[i]);
            continue;
        }
        const int high = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0')
            return false;
        out.push_back(decoded);
        i += 2;
    }
    return true;
}

}  // namespace

HDROP MakeDropFiles(const std::vector<std::string>& paths, POINT point)
{
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const std::string& path : paths)
        bytes += std::strlen(path.c_str()) + 1;
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    if (!header) {
        GlobalFree(block);
        return nullptr;
    }
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    char* at = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
    for (const std::string& path : paths) {
        const size_t length = std::strlen(path.c_str());
        std::memcpy(at, path.c_str(), length);
        at[length] = '\0';
        at += length + 1;
    }
    *at = '\0';
    GlobalUnlock(block);
    return reinterpret_cast<HDROP>(block);
}

std::vector<std::string> LocalPathsFromUriList(std::string_view list)
{
    std::vector<std::string> paths;
    std::string path;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (LocalPath(line, path))
            paths.push_back(path);
    }
    return paths;
}

}  // namespace qm::platform
