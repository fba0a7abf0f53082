/*
 * Reads and writes INI settings files behind the Win32 profile calls. Each call loads the whole
 * file into a list of parsed lines and searches that list; nothing is cached between calls. A
 * write takes a lock on the file's folder, loads, changes the lines in memory and replaces the
 * file in one step. Untouched lines are written back from their raw text, so comments and spacing
 * survive.
 */
#include "platform/ini_file.h"

#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/known_folders.h"
#include "platform/win_error.h"

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// The raw text is what SaveIni writes; name and value serve only for lookups. Changed lines are
// therefore built through ParseLine, which keeps the two in step. hasValue tells "key=" from a
// bare "key".
struct IniLine {
    enum class Kind { Blank, Comment, Section, Entry };
    std::string raw;
    Kind kind = Kind::Blank;
    std::string name;
    std::string value;
    bool hasValue = false;
};

// The defaults describe a file that does not exist yet: CRLF line ends, no byte order mark and a
// newline at the end.
struct IniFile {
    std::vector<IniLine> lines;
    bool crlf = true;
    bool byteOrderMark = false;
    bool exists = false;
    bool endsWithNewline = true;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IniSameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// A bare name refers to a file in the Windows directory, while a name with any separator is used
// as given. If the directory cannot be found or does not fit the buffer, the bare name is
// returned.
std::string ResolveFileName(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return name;
    char folder[4096];
    const UINT length = GetWindowsDirectory(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        return name;
    return std::string(folder) + "/" + name;
}

// Never fails: a line that is not blank, a comment or a section counts as an entry. " Port = 80 "
// gives name "Port" and value "80", with raw unchanged. Only the first "=" splits, so "a=b=c" has
// the value "b=c".
IniLine ParseLine(std::string raw)
{
    IniLine line;
    line.raw = std::move(raw);
    const std::string trimmed = Trim(line.raw);
    if (trimmed.empty()) {
        line.kind = IniLine::Kind::Blank;
    } else if (trimmed[0] == ';') {
        line.kind = IniLine::Kind::Comment;
    } else if (trimmed[0] == '[') {
        line.kind = IniLine::Kind::Section;
        // Text after the bracket is ignored, and a missing bracket takes the rest of the line as
        // the name.
        const size_t close = trimmed.find(']');
        line.name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else {
        line.kind = IniLine::Kind::Entry;
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            line.name = trimmed;
        } else {
            line.name = Trim(trimmed.substr(0, equals));
            line.value = Trim(trimmed.substr(equals + 1));
            line.hasValue = true;
        }
    }
    return line;
}

// A missing or unreadable file gives an IniFile without lines, so lookups end in the caller's
// default.
IniFile LoadIni(const std::string& path)
{
    IniFile ini;
    // A folder or other special file in its place reads as a missing file.
    struct stat info {};
    // Checked before opening, since opening a FIFO for reading would wait for a writer.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return ini;
    std::string text;
    try {
        std::ifstream stream(path, std::ios::binary);
        if (!stream)
            return ini;
        text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return ini;
    }
    ini.exists = true;
    // Taken off so that it does not become part of the first line's name; SaveIni puts it back.
    if (text.rfind(kByteOrderMark, 0) == 0) {
        ini.byteOrderMark = true;
        text.erase(0, 3);
    }
    // One CRLF anywhere decides for the whole file, so mixed line ends are saved as CRLF. Text
    // without any newline also counts as CRLF.
    ini.crlf = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos;
    ini.endsWithNewline = text.empty() || text.back() == '\n';
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        // Line ends are stripped here and added again by SaveIni, so raw never holds them.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        ini.lines.push_back(ParseLine(std::move(raw)));
        start = end + 1;
    }
    return ini;
}

// Index of the first section of that name, or none.
std::optional<size_t> FindSection(const IniFile& ini, const char* section)
{
    // Later sections of the same name are not merged: their keys are not found, though
    // SectionNames still lists them.
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        if (ini.lines[i].kind == IniLine::Kind::Section && IniSameName(ini.lines[i].name, section))
            return i;
    }
    return std::nullopt;
}

// One past the last line of the section that starts at index.
size_t SectionEnd(const IniFile& ini, size_t index)
{
    size_t end = index + 1;
    while (end < ini.lines.size() && ini.lines[end].kind != IniLine::Kind::Section)
        ++end;
    return end;
}

// The search stops at the next section header, and the first of several equal keys wins. The
// result is an index into all lines, not into the section.
std::optional<size_t> FindKey(const IniFile& ini, size_t sectionIndex, const char* key)
{
    const size_t end = SectionEnd(ini, sectionIndex);
    for (size_t i = sectionIndex + 1; i < end; ++i) {
        if (ini.lines[i].kind == IniLine::Kind::Entry && IniSameName(ini.lines[i].name, key))
            return i;
    }
    return std::nullopt;
}

// Removes one pair of matching quotes, which lets a value keep blanks at its ends. A lone quote or
// an unmatched pair stays.
std::string WithoutQuotes(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Returns the length without the NUL. Text that does not fit returns bufferSize - 1, which callers
// can take as a sign of truncation: "abcdef" in 5 bytes stores "abcd" and returns 4.
DWORD CopyText(const std::string& text, char* buffer, DWORD bufferSize)
{
    if (!buffer || bufferSize == 0)
        return 0;
    if (text.size() < bufferSize) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    const size_t cut = qm::platform::Utf8TruncatedLength(text, bufferSize - 1);
    std::memcpy(buffer, text.data(), cut);
    // The cut may fall short of bufferSize - 1, so everything after it is cleared, which also
    // supplies the NUL.
    std::memset(buffer + cut, 0, bufferSize - cut);
    return bufferSize - 1;
}

// A list of NUL-terminated names closed by one more NUL.
DWORD CopyList(const std::vector<std::string>& items, char* buffer, DWORD bufferSize)
{
    if (!buffer || bufferSize == 0)
        return 0;
    // One byte cannot hold both closing NULs, and bufferSize - 2 below would wrap.
    if (bufferSize == 1) {
        buffer[0] = '\0';
        return 0;
    }
    // Clearing the buffer first supplies every NUL, so the loop copies only the names.
    std::memset(buffer, 0, bufferSize);
    size_t used = 0;
    for (const std::string& item : items) {
        // Room for the item, its NUL and the closing NUL.
        if (used + item.size() + 2 > bufferSize) {
            // The names so far may already fill the buffer up to its closing
            // NUL, leaving no room at all for part of this one.
            const size_t room = used + 2 <= bufferSize ? bufferSize - 2 - used : 0;
            // With 6 bytes and the items "ab" and "cde", "ab" and its NUL use 3, which leaves room
            // for 1. The buffer ends up with "ab", NUL, "c" and two NULs, and the result is 4.
            const size_t cut = qm::platform::Utf8TruncatedLength(item, room);
            std::memcpy(buffer + used, item.data(), cut);
            return bufferSize - 2;
        }
        std::memcpy(buffer + used, item.data(), item.size());
        used += item.size() + 1;
    }
    return static_cast<DWORD>(used);
}

std::vector<std::string> SectionNames(const IniFile& ini)
{
    std::vector<std::string> names;
    for (const IniLine& line : ini.lines) {
        if (line.kind == IniLine::Kind::Section)
            names.push_back(line.name);
    }
    return names;
}

// Comments and blank lines are left out. Entries are rebuilt from the trimmed name and value, so
// blanks around "=" disappear, but quotes stay. An entry without "=" is listed by its name alone.
std::vector<std::string> SectionLines(const IniFile& ini, const char* section, bool namesOnly)
{
    std::vector<std::string> items;
    const auto index = FindSection(ini, section);
    if (!index)
        return items;
    const size_t end = SectionEnd(ini, *index);
    for (size_t i = *index + 1; i < end; ++i) {
        const IniLine& line = ini.lines[i];
        if (line.kind != IniLine::Kind::Entry)
            continue;
        items.push_back(namesOnly || !line.hasValue ? line.name : line.name + "=" + line.value);
    }
    return items;
}

bool HasLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

BOOL IniFail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Writes the whole file beside the old one and renames it over it.
BOOL SaveIni(const std::string& path, const IniFile& ini)
{
    const char* const newline = ini.crlf ? "\r\n" : "\n";
    std::string text = ini.byteOrderMark ? kByteOrderMark : "";
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        text += ini.lines[i].raw;
        // The last line gets a newline only if the file had one, or if a setting was written.
        if (i + 1 < ini.lines.size() || ini.endsWithNewline)
            text += newline;
    }
    if (!qm::platform::ReplaceFileContents(path, text.data(), text.size()))
        return IniFail(qm::platform::Win32ErrorFromErrno(errno));
    return TRUE;
}

// Serialises writers of the settings files of one folder, in this process
// and in others, so one writer's change is never lost to another's rewrite.
class FolderWriteLock {
public:
    explicit FolderWriteLock(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        // The folder is locked rather than the file because each save renames a new file into
        // place, and a lock on the old one would not hold back a writer that opens the new one.
        // Each instance opens the folder itself, so threads of one process exclude each other too.
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) {
            // A signal may interrupt the wait, so it starts again.
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderWriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

// A null section lists all section names and a null key lists the keys of the section. Otherwise
// the value is returned without its outer quotes, or the default if nothing is found. "key="
// counts as found and gives empty text, while a bare "key" without "=" gives the default.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD bufferSize, const char* fileName)
{
    if (!fileName)
        return CopyText("", buffer, bufferSize);
    const IniFile ini = LoadIni(ResolveFileName(fileName));
    if (!section)
        return CopyList(SectionNames(ini), buffer, bufferSize);
    if (!key)
        return CopyList(SectionLines(ini, section, true), buffer, bufferSize);
    if (const auto index = FindSection(ini, section)) {
        if (const auto line = FindKey(ini, *index, key); line && ini.lines[*line].hasValue)
            return CopyText(WithoutQuotes(ini.lines[*line].value), buffer, bufferSize);
    }
    std::string fallback = defaultValue ? defaultValue : "";
    // Only trailing spaces of the default are dropped; tabs stay.
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    return CopyText(fallback, buffer, bufferSize);
}

// A missing or empty value gives the default, but text that does not start with a number gives 0.
// Reading stops at the first character that is no digit of the base, so "12abc" is 12.
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* fileName)
{
    char text[1024];
    if (GetPrivateProfileString(section, key, "", text, sizeof text, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned base = 10;
    // The prefix comes after the sign: "-0x10" reads as 16 in base 16 and is returned as 0 - 16,
    // which is 4294967280 as an unsigned value.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O')) {
        base = 8;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
        base = 2;
        p += 2;
    }
    UINT value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<unsigned>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            digit = static_cast<unsigned>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            digit = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;  // wraps like the 32-bit conversion it stands for
    }
    return negative ? 0u - value : value;
}

// A null key deletes the whole section and a null value deletes the key. Deleting something that
// is not there succeeds without writing the file.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!section)
        return key || value ? IniFail(ERROR_INVALID_PARAMETER) : TRUE;  // a bare flush request
    if (!fileName || !fileName[0])
        return IniFail(ERROR_INVALID_PARAMETER);
    // A line break, or a key holding "=", would put other settings into the
    // file than the ones given.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || std::strchr(section, ']') ||
        (key && (std::strchr(key, '=') || key[0] == '[' || key[0] == ';')))
        return IniFail(ERROR_INVALID_PARAMETER);
    const std::string path = ResolveFileName(fileName);
    // Must be taken before the file is loaded and lasts until the function returns, after the
    // save. Loading first would let another writer's change slip in between and be overwritten.
    const FolderWriteLock lock(path);
    IniFile ini = LoadIni(path);
    const std::string trimmedSection = Trim(section);
    const auto index = FindSection(ini, trimmedSection.c_str());

    if (!key) {
        if (!index)
            return TRUE;
        // Removes the header and everything up to the next one, including comments and blank
        // lines.
        ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(*index),
                        ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, *index)));
        return SaveIni(path, ini);
    }
    const std::string trimmedKey = Trim(key);
    if (!value) {
        if (!index)
            return TRUE;
        const auto line = FindKey(ini, *index, trimmedKey.c_str());
        if (!line)
            return TRUE;
        ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(*line));
        return SaveIni(path, ini);
    }
    if (index) {
        if (const auto line = FindKey(ini, *index, trimmedKey.c_str())) {
            // The file's own spelling of the key is kept: writing "PORT" over "Port=1" gives
            // "Port=2". Only this line loses its old spacing.
            const std::string name = ini.lines[*line].name;
            ini.lines[*line] = ParseLine(name + "=" + value);
        } else {
            // After the section's last line that is not blank.
            size_t at = SectionEnd(ini, *index);
            // Stepping back over blank lines keeps the gap before the next section, and the header
            // itself is never passed.
            while (at > *index + 1 && ini.lines[at - 1].kind == IniLine::Kind::Blank)
                --at;
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at),
                             ParseLine(trimmedKey + "=" + value));
        }
    } else {
        // Sets a new section apart with a blank line, unless the file is empty or already ends
        // with one.
        if (!ini.lines.empty() && ini.lines.back().kind != IniLine::Kind::Blank)
            ini.lines.push_back(ParseLine(""));
        ini.lines.push_back(ParseLine("[" + trimmedSection + "]"));
        ini.lines.push_back(ParseLine(trimmedKey + "=" + value));
    }
    // The entry may now be the last line, and it is closed with a newline even if the file had
    // none before.
    ini.endsWithNewline = true;
    return SaveIni(path, ini);
}

DWORD GetPrivateProfileSectionNames(char* buffer, DWORD bufferSize, const char* fileName)
{
    if (!fileName)
        return CopyList({}, buffer, bufferSize);
    return CopyList(SectionNames(LoadIni(ResolveFileName(fileName))), buffer, bufferSize);
}

// Returns "name=value" items with quotes kept, unlike GetPrivateProfileString. A missing section
// or a null argument gives an empty list.
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD bufferSize, const char* fileName)
{
    if (!section || !fileName)
        return CopyList({}, buffer, bufferSize);
    return CopyList(SectionLines(LoadIni(ResolveFileName(fileName)), section, false), buffer, bufferSize);
}
