/*
 * Finds a version block in an ELF file or in the running module and answers queries on it in the
 * style of the Windows version API. For a file, LoadBlock has ReadVersionNote walk the section
 * headers and then the program headers, and FindVersionNote picks the matching note out of each
 * region. Callers ask for the size, fetch the block into their own buffer, and pass that buffer to
 * VerQueryValue, which returns pointers into it.
 */
#include "platform/version_info.h"

#include <elf.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win_error.h"

// Defined by the generated version data of a binary that has one; hidden, so
// each shared object resolves it to its own.
extern "C" const qm::platform::VersionBlockRef qm_module_version_info __attribute__((weak, visibility("hidden")));

namespace qm::platform {
namespace {

// Notes larger than this are no version data of ours.
constexpr uint64_t kMaxNoteSection = 1 << 20;

// Assembles the value byte by byte, lowest first, so neither alignment nor host byte order
// matters: 0x34, 0x12 gives 0x1234.
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const unsigned char* p) { return Read16(p) | (static_cast<uint32_t>(Read16(p + 2)) << 16); }

// Owns the descriptor for its lifetime. Copying is disabled because two owners would close the
// same descriptor twice.
class FileReader {
public:
    explicit FileReader(const char* path) : m_fd(open(path, O_RDONLY | O_CLOEXEC)) {}
    ~FileReader()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Reads the whole range or fails; pread may deliver it in pieces. End of file returns false
    // without setting errno, which LoadBlock relies on to choose its error code.
    bool Read(uint64_t offset, void* buffer, size_t size) const
    {
        auto* out = static_cast<char*>(buffer);
        while (size > 0) {
            const ssize_t got = pread(m_fd, out, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
};

// NoNote lets the search move on to the next region, while Found and ReadError end it at once.
enum class NoteSearch { Found, NotElf, NoNote, ReadError };

NoteSearch SearchRegion(const FileReader& file, uint64_t offset, uint64_t size, std::vector<unsigned char>& block)
{
    if (size == 0 || size > kMaxNoteSection)
        return NoteSearch::NoNote;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!file.Read(offset, bytes.data(), bytes.size()))
        return NoteSearch::ReadError;
    const auto found = FindVersionNote(bytes);
    if (!found)
        return NoteSearch::NoNote;
    // The span found points into the local bytes, so it is copied out before they are freed.
    block.assign(found->begin(), found->end());
    return NoteSearch::Found;
}

// The version note of a 64-bit little-endian ELF file: in its note sections,
// or in its note segments when the section table is gone.
NoteSearch ReadVersionNote(const char* path, std::vector<unsigned char>& block)
{
    FileReader file(path);
    if (!file.IsOpen())
        return NoteSearch::ReadError;
    Elf64_Ehdr header{};
    // A file too short for the header is reported as not being ELF, not as a read error.
    if (!file.Read(0, &header, sizeof header))
        return NoteSearch::NotElf;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB)
        return NoteSearch::NotElf;
    // The entry size must match the structure used for reading, since the loop steps through the
    // table by that size.
    if (header.e_shoff != 0 && header.e_shentsize == sizeof(Elf64_Shdr)) {
        for (unsigned i = 0; i < header.e_shnum; ++i) {
            Elf64_Shdr section{};
            if (!file.Read(header.e_shoff + static_cast<uint64_t>(i) * sizeof section, &section, sizeof section))
                return NoteSearch::ReadError;
            if (section.sh_type != SHT_NOTE)
                continue;
            const NoteSearch result = SearchRegion(file, section.sh_offset, section.sh_size, block);
            if (result != NoteSearch::NoNote)
                return result;
        }
    }
    // Also reached when sections exist but none held a matching note.
    if (header.e_phoff != 0 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment{};
            if (!file.Read(header.e_phoff + static_cast<uint64_t>(i) * sizeof segment, &segment, sizeof segment))
                return NoteSearch::ReadError;
            if (segment.p_type != PT_NOTE)
                continue;
            const NoteSearch result = SearchRegion(file, segment.p_offset, segment.p_filesz, block);
            if (result != NoteSearch::NoNote)
                return result;
        }
    }
    return NoteSearch::NoNote;
}

DWORD LoadBlock(const char* path, std::vector<unsigned char>& block)
{
    if (path == nullptr || *path == '\0')
        return ERROR_FILE_NOT_FOUND;
    switch (ReadVersionNote(path, block)) {
    case NoteSearch::Found:
        return ERROR_SUCCESS;
    case NoteSearch::NotElf:
        return ERROR_BAD_EXE_FORMAT;
    case NoteSearch::NoNote:
        return ERROR_NOT_FOUND;
    case NoteSearch::ReadError:
        break;
    }
    // Callers clear errno first. A value other than zero therefore comes from a failed system
    // call, while zero means the data ended early and gives ERROR_READ_FAULT.
    return errno != 0 ? Win32ErrorFromErrno(errno) : ERROR_READ_FAULT;
}

// Checks the header and that every string entry lies inside the block.
bool IsValidBlock(const unsigned char* block, size_t available)
{
    // The length test comes first, so the reads after it stay inside the available bytes.
    if (available < kVersionBlockHeaderSize + sizeof(VS_FIXEDFILEINFO) || std::memcmp(block, "QMVI", 4) != 0)
        return false;
    const uint32_t size = Read32(block + 4);
    // The size field at 4 must cover the header, the fixed info and 4 bytes for each translation
    // counted at 8. String entries are measured one at a time as VerQueryValue walks them.
    return size <= available && size >= kVersionBlockHeaderSize + sizeof(VS_FIXEDFILEINFO) + 4u * Read16(block + 8);
}

// Takes one part off the front of path and leaves the rest for the next call. From
// "\StringFileInfo\T\K" successive calls give "StringFileInfo", "T", "K" and then an empty part.
// Repeated and trailing backslashes are skipped.
std::string_view NextPart(std::string_view& path)
{
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    const size_t end = path.find('\\');
    const std::string_view part = path.substr(0, end);
    path.remove_prefix(end == std::string_view::npos ? path.size() : end);
    return part;
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::optional<std::span<const unsigned char>> ThisModuleVersionBlock()
{
    // A weak symbol with no definition has a null address, so the address is tested before the
    // data.
    if (&qm_module_version_info == nullptr || qm_module_version_info.data == nullptr)
        return std::nullopt;
    return std::span<const unsigned char>(qm_module_version_info.data, qm_module_version_info.size);
}

std::optional<std::span<const unsigned char>> FindVersionNote(std::span<const unsigned char> notes)
{
    size_t at = 0;
    // Each note starts with three 32-bit fields, 12 bytes in all: name size, description size and
    // type. The name and the description follow, each padded.
    while (notes.size() - at >= 12) {
        const uint32_t nameSize = Read32(notes.data() + at);
        const uint32_t descSize = Read32(notes.data() + at + 4);
        const uint32_t type = Read32(notes.data() + at + 8);
        const size_t nameStart = at + 12;
        const size_t descStart = nameStart + PaddedTo4(nameSize);
        // The first test ensures that the subtraction in the second cannot wrap, and subtracting
        // avoids a sum that might overflow.
        if (descStart > notes.size() || descSize > notes.size() - descStart)
            return std::nullopt;
        const bool ours = type == kVersionNoteType && nameSize == sizeof kVersionNoteOwner &&
                          std::memcmp(notes.data() + nameStart, kVersionNoteOwner, sizeof kVersionNoteOwner) == 0;
        if (ours && IsValidBlock(notes.data() + descStart, descSize))
            return notes.subspan(descStart, Read32(notes.data() + descStart + 4));
        at = descStart + PaddedTo4(descSize);
    }
    return std::nullopt;
}

}  // namespace qm::platform

DWORD GetFileVersionInfoSize(const char* path, DWORD* handle)
{
    if (handle)
        *handle = 0;
    std::vector<unsigned char> block;
    // Clears any leftover value that LoadBlock would otherwise mistake for the cause of a failed
    // read.
    errno = 0;
    const DWORD error = qm::platform::LoadBlock(path, block);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfo(const char* path, DWORD /*handle*/, DWORD length, void* data)
{
    if (data == nullptr || length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The file is read again here and nothing is kept from the size call, so the block may have
    // changed size in between; the length check below covers that.
    std::vector<unsigned char> block;
    errno = 0;
    const DWORD error = qm::platform::LoadBlock(path, block);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    if (length < block.size()) {
        // Only whole blocks can be searched; a shorter copy states its own size.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

// On success *buffer points into the caller's block, which must outlive it and should be treated
// as read-only. A query that matches nothing sets *buffer to null and the length to 0; the earlier
// argument and format errors leave both untouched.
BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* length)
{
    using namespace qm::platform;
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const unsigned char*>(block);
    if (std::memcmp(bytes, "QMVI", 4) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const uint32_t size = Read32(bytes + 4);
    if (!IsValidBlock(bytes, size)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const uint16_t translations = Read16(bytes + 8);
    const uint16_t strings = Read16(bytes + 10);
    const size_t translationsAt = kVersionBlockHeaderSize + sizeof(VS_FIXEDFILEINFO);
    auto answer = [&](const unsigned char* value, size_t valueLength) {
        *buffer = const_cast<unsigned char*>(value);
        if (length)
            *length = static_cast<UINT>(valueLength);
        return TRUE;
    };

    std::string_view path = subBlock;
    const std::string_view first = NextPart(path);
    // An empty path or a lone "\" asks for the fixed info.
    if (first.empty())
        return answer(bytes + kVersionBlockHeaderSize, sizeof(VS_FIXEDFILEINFO));
    if (SameNoCase(first, "VarFileInfo")) {
        if (SameNoCase(NextPart(path), "Translation") && NextPart(path).empty() && translations > 0)
            return answer(bytes + translationsAt, 4u * translations);
    } else if (SameNoCase(first, "StringFileInfo")) {
        const std::string_view table = NextPart(path);
        const std::string_view key = NextPart(path);
        // A path with a fourth part is refused, since the loop does not run and the query ends as
        // not found.
        const bool nothingMore = NextPart(path).empty();
        size_t at = translationsAt + 4u * translations;
        for (unsigned i = 0; i < strings && !key.empty() && nothingMore; ++i) {
            // Here at never exceeds size: IsValidBlock covers the starting point, and each step is
            // checked against the bytes left. The subtraction therefore cannot wrap.
            if (size - at < 8)
                break;
            const size_t tableLength = Read16(bytes + at);
            const size_t keyLength = Read16(bytes + at + 2);
            const size_t valueLength = Read16(bytes + at + 4);
            // An entry is 8 bytes of lengths and three strings, each with a terminator. Lengths 8,
            // 11 and 5 make 8 + 8 + 11 + 5 + 3 = 35, padded to 36. The value then starts at 8 + 8
            // + 1 + 11 + 1 = 29.
            const size_t entrySize = PaddedTo4(8 + tableLength + keyLength + valueLength + 3);
            if (entrySize > size - at)
                break;
            const auto* text = reinterpret_cast<const char*>(bytes + at + 8);
            if (SameNoCase(table, std::string_view(text, tableLength)) &&
                SameNoCase(key, std::string_view(text + tableLength + 1, keyLength)))
                return answer(bytes + at + 8 + tableLength + 1 + keyLength + 1, valueLength + 1);
            at += entrySize;
        }
    }
    *buffer = nullptr;
    if (length)
        *length = 0;
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
}
