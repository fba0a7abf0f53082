/*
 * Finds the phrase files in the program's binary folder and reads each language's name from the
 * first word of its file. Refresh fills the path list that the two getters index, so an index
 * holds only until the next Refresh.
 */
#include "preferences/language_file_list.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "configuration/program_configuration.h"
#include "utility/folders_scan.h"

namespace {

constexpr int kLongestName = 2047;

// Lets unique_ptr close the file on every way out of the function; it is not called for a null
// pointer.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// Returns the first word of the file: a file starting with "  Deutsch 1" gives "Deutsch". A
// missing path, an unreadable file or one with only white space gives an empty string.
CString ReadLanguageName(const char* path)
{
    if (!path || !*path)
        return CString();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "r"));
    if (!file)
        return CString();
    // A word longer than the buffer is cut, never written past it.
    std::string name;
    int c = 0;
    // The cast matters because isspace is undefined for negative values. The loop leaves the first
    // character of the word in c, and the next loop starts from it.
    while ((c = std::fgetc(file.get())) != EOF && std::isspace(static_cast<unsigned char>(c)))
        ;
    while (c != EOF && !std::isspace(static_cast<unsigned char>(c)) && static_cast<int>(name.size()) < kLongestName) {
        name.push_back(static_cast<char>(c));
        c = std::fgetc(file.get());
    }
    return CString(name.c_str());
}

void CLanguageFileList::Refresh()
{
    m_paths.RemoveAll();
    OSPFindFiles(theConfiguration.GetBinFolder(), "*.Phrases", m_paths, FALSE, TRUE);
}

CString CLanguageFileList::GetPath(INT_PTR index) const
{
    return index >= 0 && index < m_paths.GetSize() ? m_paths.GetAt(index) : CString();
}

CString CLanguageFileList::GetLanguageName(INT_PTR index) const
{
    // The file is opened and read again on each call; no name is cached.
    return index >= 0 && index < m_paths.GetSize() ? ReadLanguageName(m_paths.GetAt(index)) : CString();
}
