/*
 * Reads a text file into a list of links, one per line, trimmed and without blank lines. A missing
 * path or a file that cannot be opened gives an empty list.
 */
#include "preferences/links_file.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPieceBuffer = 2048;

struct LinksFileFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<CString> ReadLinksFile(const char* path)
{
    std::vector<CString> links;
    if (!path || !*path)
        return links;
    std::unique_ptr<std::FILE, LinksFileFileCloser> file(std::fopen(path, "r"));
    if (!file)
        return links;
    char buffer[kPieceBuffer];
    // fgets returns at most 2047 characters at a time, so a longer line arrives in pieces and each
    // piece that is not blank becomes an entry.
    while (std::fgets(buffer, sizeof buffer, file.get())) {
        std::string piece;
        for (const char* c = buffer; *c; ++c)
            if (*c != '\r' && *c != '\n')
                piece.push_back(*c);
        CString link(piece.c_str());
        link.Trim();
        if (!link.IsEmpty())
            links.push_back(link);
    }
    return links;
}
