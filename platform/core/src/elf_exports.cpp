#include "platform/elf_exports.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace qm::platform {
namespace {

constexpr uint32_t kSectionDynamicSymbols = 11;  // SHT_DYNSYM
constexpr uint32_t kSegmentLoad = 1;             // PT_LOAD
constexpr uint32_t kSegmentDynamic = 2;          // PT_DYNAMIC
constexpr int64_t kDynamicNull = 0;
constexpr int64_t kDynamicHash = 4;
constexpr int64_t kDynamicStringTable = 5;
constexpr int64_t kDynamicSymbolTable = 6;
constexpr int64_t kDynamicStringTableSize = 10;
constexpr int64_t kDynamicSymbolEntrySize = 11;
constexpr int64_t kDynamicGnuHash = 0x6FFFFEF5;
constexpr uint16_t kSectionIndexUndefinedCount = 0;

// Raised inside the reader with the reason a file is refused.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Refuse(const std::string& why)
{
    throw Refused(why);
}

// True when offset .. offset + size lies inside `available` bytes; no sum wraps.
bool Inside(uint64_t offset, uint64_t size, uint64_t available)
{
    return offset <= available && size <= available - offset;
}

// Bounds-checked reads of the file's integers in its byte order and class.
class ElfReader {
public:
    explicit ElfReader(std::span<const unsigned char> file) : m_file(file)
    {
        if (file.size() < 16 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F')
            Refuse("not an ELF file (no \\x7FELF signature)");
        if (file[4] != 1 && file[4] != 2)
            Refuse("unknown ELF class " + std::to_string(file[4]));
        if (file[5] != 1 && file[5] != 2)
            Refuse("unknown ELF byte order " + std::to_string(file[5]));
        m_is64 = file[4] == 2;
        m_bigEndian = file[5] == 2;
        if (file.size() < HeaderSize())
            Refuse("truncated ELF file: the file header needs " + std::to_string(HeaderSize()) + " bytes, the file has " +
                   std::to_string(file.size()));
    }

    bool Is64() const noexcept { return m_is64; }
    uint64_t Size() const noexcept { return m_file.size(); }
    uint64_t HeaderSize() const noexcept { return m_is64 ? 64 : 52; }
    uint64_t WordSize() const noexcept { return m_is64 ? 8 : 4; }

    uint64_t Unsigned(uint64_t offset, unsigned width, const char* what) const
    {
        if (!Inside(offset, width, m_file.size()))
            Refuse(std::string("truncated ELF file: ") + what + " at offset " + std::to_string(offset) +
                   " lies past the end of the file (" + std::to_string(m_file.size()) + " bytes)");
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned index = m_bigEndian ? i : width - 1 - i;
            value = (value << 8) | m_file[offset + index];
        }
        return value;
    }
    uint8_t U8(uint64_t offset, const char* what) const { return static_cast<uint8_t>(Unsigned(offset, 1, what)); }
    uint16_t U16(uint64_t offset, const char* what) const { return static_cast<uint16_t>(Unsigned(offset, 2, what)); }
    uint32_t U32(uint64_t offset, const char* what) const { return static_cast<uint32_t>(Unsigned(offset, 4, what)); }
    uint64_t Word(uint64_t offset, const char* what) const { return Unsigned(offset, m_is64 ? 8 : 4, what); }

    // The NUL-terminated text at `offset` inside the string table.
    std::string Text(uint64_t tableOffset, uint64_t tableSize, uint64_t offset) const
    {
        if (offset >= tableSize)
            Refuse("corrupted ELF file: a symbol name offset (" + std::to_string(offset) +
                   ") lies outside the string table (" + std::to_string(tableSize) + " bytes)");
        const unsigned char* first = m_file.data() + tableOffset + offset;
        const unsigned char* end = m_file.data() + tableOffset + tableSize;
        const unsigned char* nul = std::find(first, end, 0);
        if (nul == end)
            Refuse("corrupted ELF file: a symbol name runs past the end of the string table");
        return std::string(reinterpret_cast<const char*>(first), static_cast<size_t>(nul - first));
    }

private:
    std::span<const unsigned char> m_file;
    bool m_is64 = false;
    bool m_bigEndian = false;
};

// Where the dynamic symbols and their names lie in the file.
struct TableLocation {
    uint64_t symbolsOffset = 0;
    uint64_t symbolCount = 0;
    uint64_t entrySize = 0;
    uint64_t stringsOffset = 0;
    uint64_t stringsSize = 0;
};

struct FileHeader {
    uint64_t programHeaders = 0;
    uint64_t sectionHeaders = 0;
    uint64_t programEntrySize = 0;
    uint64_t programCount = 0;
    uint64_t sectionEntrySize = 0;
    uint64_t sectionCount = 0;
};

FileHeader ReadFileHeader(const ElfReader& in)
{
    FileHeader header;
    if (in.Is64()) {
        header.programHeaders = in.Unsigned(32, 8, "e_phoff");
        header.sectionHeaders = in.Unsigned(40, 8, "e_shoff");
        header.programEntrySize = in.U16(54, "e_phentsize");
        header.programCount = in.U16(56, "e_phnum");
        header.sectionEntrySize = in.U16(58, "e_shentsize");
        header.sectionCount = in.U16(60, "e_shnum");
    } else {
        header.programHeaders = in.U32(28, "e_phoff");
        header.sectionHeaders = in.U32(32, "e_shoff");
        header.programEntrySize = in.U16(42, "e_phentsize");
        header.programCount = in.U16(44, "e_phnum");
        header.sectionEntrySize = in.U16(46, "e_shentsize");
        header.sectionCount = in.U16(48, "e_shnum");
    }
    return header;
}

uint64_t SymbolEntrySize(const ElfReader& in)
{
    return in.Is64() ? 24 : 16;
}

// Checks that `count` entries of `entrySize` bytes at `offset` fit the file.
void RequireTable(const ElfReader& in, uint64_t offset, uint64_t count, uint64_t entrySize, const char* what)
{
    if (entrySize != 0 && count > std::numeric_limits<uint64_t>::max() / entrySize)
        Refuse(std::string("corrupted ELF file: the ") + what + " size overflows");
    if (!Inside(offset, count * entrySize, in.Size()))
        Refuse(std::string("truncated ELF file: the ") + what + " (offset " + std::to_string(offset) + ", " +
               std::to_string(count * entrySize) + " bytes) lies past the end of the file (" +
               std::to_string(in.Size()) + " bytes)");
}

struct Section {
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
    uint64_t entrySize = 0;
};

Section ReadSection(const ElfReader& in, const FileHeader& header, uint64_t index)
{
    const uint64_t at = header.sectionHeaders + index * header.sectionEntrySize;
    Section section;
    if (in.Is64()) {
        section.type = in.U32(at + 4, "sh_type");
        section.offset = in.Unsigned(at + 24, 8, "sh_offset");
        section.size = in.Unsigned(at + 32, 8, "sh_size");
        section.link = in.U32(at + 40, "sh_link");
        section.entrySize = in.Unsigned(at + 56, 8, "sh_entsize");
    } else {
        section.type = in.U32(at + 4, "sh_type");
        section.offset = in.U32(at + 16, "sh_offset");
        section.size = in.U32(at + 20, "sh_size");
        section.link = in.U32(at + 24, "sh_link");
        section.entrySize = in.U32(at + 36, "sh_entsize");
    }
    return section;
}

// The dynamic symbol table through the section headers; none when the file
// has no section headers or no SHT_DYNSYM section.
std::optional<TableLocation> LocateThroughSections(const ElfReader& in, const FileHeader& header)
{
    if (header.sectionHeaders == 0)
        return std::nullopt;
    const uint64_t minimumEntry = in.Is64() ? 64 : 40;
    if (header.sectionEntrySize < minimumEntry)
        Refuse("corrupted ELF file: section header entries of " + std::to_string(header.sectionEntrySize) +
               " bytes are too small");
    uint64_t count = header.sectionCount;
    if (count == kSectionIndexUndefinedCount) {
        // More sections than fit e_shnum: the count lies in section 0's size.
        RequireTable(in, header.sectionHeaders, 1, header.sectionEntrySize, "section header table");
        count = ReadSection(in, header, 0).size;
    }
    RequireTable(in, header.sectionHeaders, count, header.sectionEntrySize, "section header table");
    for (uint64_t index = 0; index < count; ++index) {
        const Section symbols = ReadSection(in, header, index);
        if (symbols.type != kSectionDynamicSymbols)
            continue;
        if (symbols.entrySize < SymbolEntrySize(in))
            Refuse("corrupted ELF file: dynamic symbol entries of " + std::to_string(symbols.entrySize) +
                   " bytes are too small");
        if (symbols.link >= count)
            Refuse("corrupted ELF file: the dynamic symbol table names string table " + std::to_string(symbols.link) +
                   " of " + std::to_string(count) + " sections");
        const Section strings = ReadSection(in, header, symbols.link);
        TableLocation table;
        table.symbolsOffset = symbols.offset;
        table.entrySize = symbols.entrySize;
        table.symbolCount = symbols.size / symbols.entrySize;
        table.stringsOffset = strings.offset;
        table.stringsSize = strings.size;
        return table;
    }
    return std::nullopt;
}

struct Segment {
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t address = 0;
    uint64_t fileSize = 0;
};

std::vector<Segment> ReadSegments(const ElfReader& in, const FileHeader& header)
{
    std::vector<Segment> segments;
    if (header.programHeaders == 0 || header.programCount == 0)
        return segments;
    const uint64_t minimumEntry = in.Is64() ? 56 : 32;
    if (header.programEntrySize < minimumEntry)
        Refuse("corrupted ELF file: program header entries of " + std::to_string(header.programEntrySize) +
               " bytes are too small");
    RequireTable(in, header.programHeaders, header.programCount, header.programEntrySize, "program header table");
    for (uint64_t index = 0; index < header.programCount; ++index) {
        const uint64_t at = header.programHeaders + index * header.programEntrySize;
        Segment segment;
        segment.type = in.U32(at, "p_type");
        if (in.Is64()) {
            segment.offset = in.Unsigned(at + 8, 8, "p_offset");
            segment.address = in.Unsigned(at + 16, 8, "p_vaddr");
            segment.fileSize = in.Unsigned(at + 32, 8, "p_filesz");
        } else {
            segment.offset = in.U32(at + 4, "p_offset");
            segment.address = in.U32(at + 8, "p_vaddr");
            segment.fileSize = in.U32(at + 16, "p_filesz");
        }
        segments.push_back(segment);
    }
    return segments;
}

// The file offset of a virtual address through the loadable segment that
// holds it, with the bytes from there to the end of that segment's file part.
std::pair<uint64_t, uint64_t> MapAddress(const std::vector<Segment>& segments, uint64_t address, const char* what)
{
    for (const Segment& segment : segments) {
        if (segment.type != kSegmentLoad || address < segment.address || address - segment.address >= segment.fileSize)
            continue;
        const uint64_t distance = address - segment.address;
        if (segment.offset > std::numeric_limits<uint64_t>::max() - distance)
            break;
        return {segment.offset + distance, segment.fileSize - distance};
    }
    Refuse(std::string("corrupted ELF file: the ") + what + " address lies in no loadable segment");
}

// The number of symbols a GNU hash table covers: one past the highest index
// that any bucket's chain reaches.
uint64_t CountThroughGnuHash(const ElfReader& in, uint64_t offset, uint64_t available)
{
    if (available < 16)
        Refuse("truncated ELF file: the GNU hash table header lies past its segment");
    const uint64_t bucketCount = in.U32(offset, "GNU hash bucket count");
    const uint64_t symbolOffset = in.U32(offset + 4, "GNU hash symbol offset");
    const uint64_t bloomWords = in.U32(offset + 8, "GNU hash bloom size");
    const uint64_t bloomBytes = bloomWords * in.WordSize();
    const uint64_t buckets = 16 + bloomBytes;
    if (!Inside(buckets, bucketCount * 4, available))
        Refuse("truncated ELF file: the GNU hash buckets lie past the end of their segment");
    uint64_t highest = 0;
    bool any = false;
    for (uint64_t i = 0; i < bucketCount; ++i) {
        const uint64_t first = in.U32(offset + buckets + i * 4, "GNU hash bucket");
        if (first != 0) {
            highest = std::max(highest, first);
            any = true;
        }
    }
    if (!any)
        return symbolOffset;
    if (highest < symbolOffset)
        Refuse("corrupted ELF file: a GNU hash bucket points below the hashed symbols");
    const uint64_t chains = buckets + bucketCount * 4;
    for (uint64_t index = highest;; ++index) {
        const uint64_t at = chains + (index - symbolOffset) * 4;
        if (!Inside(at, 4, available))
            Refuse("truncated ELF file: a GNU hash chain runs past the end of its segment");
        if (in.U32(offset + at, "GNU hash chain") & 1)
            return index + 1;
    }
}

// The dynamic symbol table through the dynamic segment, for files without
// section headers; none when the file has no dynamic segment.
std::optional<TableLocation> LocateThroughSegments(const ElfReader& in, const FileHeader& header)
{
    const std::vector<Segment> segments = ReadSegments(in, header);
    const auto dynamic =
        std::find_if(segments.begin(), segments.end(), [](const Segment& s) { return s.type == kSegmentDynamic; });
    if (dynamic == segments.end())
        return std::nullopt;
    if (!Inside(dynamic->offset, dynamic->fileSize, in.Size()))
        Refuse("truncated ELF file: the dynamic segment lies past the end of the file");

    uint64_t symbols = 0, strings = 0, stringsSize = 0, entrySize = SymbolEntrySize(in), hash = 0, gnuHash = 0;
    bool haveSymbols = false, haveStrings = false, haveHash = false, haveGnuHash = false;
    const uint64_t word = in.WordSize();
    for (uint64_t at = dynamic->offset; at + 2 * word <= dynamic->offset + dynamic->fileSize; at += 2 * word) {
        const auto tag = static_cast<int64_t>(in.Word(at, "d_tag"));
        const uint64_t value = in.Word(at + word, "d_val");
        if (tag == kDynamicNull)
            break;
        switch (tag) {
        case kDynamicSymbolTable: symbols = value; haveSymbols = true; break;
        case kDynamicStringTable: strings = value; haveStrings = true; break;
        case kDynamicStringTableSize: stringsSize = value; break;
        case kDynamicSymbolEntrySize: entrySize = value; break;
        case kDynamicHash: hash = value; haveHash = true; break;
        case kDynamicGnuHash: gnuHash = value; haveGnuHash = true; break;
        default: break;
        }
    }
    if (!haveSymbols || !haveStrings)
        Refuse("corrupted ELF file: the dynamic segment names no symbol or string table");
    if (entrySize < SymbolEntrySize(in))
        Refuse("corrupted ELF file: dynamic symbol entries of " + std::to_string(entrySize) + " bytes are too small");

    TableLocation table;
    table.entrySize = entrySize;
    table.stringsOffset = MapAddress(segments, strings, "string table").first;
    table.stringsSize = stringsSize;
    const auto [symbolsOffset, symbolsAvailable] = MapAddress(segments, symbols, "symbol table");
    table.symbolsOffset = symbolsOffset;
    if (haveHash) {
        const auto [hashOffset, hashAvailable] = MapAddress(segments, hash, "hash table");
        if (hashAvailable < 8)
            Refuse("truncated ELF file: the hash table lies past the end of its segment");
        table.symbolCount = in.U32(hashOffset + 4, "hash chain count");
    } else if (haveGnuHash) {
        const auto [hashOffset, hashAvailable] = MapAddress(segments, gnuHash, "GNU hash table");
        table.symbolCount = CountThroughGnuHash(in, hashOffset, hashAvailable);
    } else {
        Refuse("corrupted ELF file: the dynamic segment has no hash table to count its symbols");
    }
    if (table.symbolCount > symbolsAvailable / entrySize)
        Refuse("truncated ELF file: the dynamic symbol table runs past the end of its segment");
    return table;
}

ElfSymbol ReadSymbol(const ElfReader& in, const TableLocation& table, uint64_t index)
{
    const uint64_t at = table.symbolsOffset + index * table.entrySize;
    ElfSymbol symbol;
    uint32_t name = 0;
    uint8_t info = 0, other = 0;
    name = in.U32(at, "st_name");
    if (in.Is64()) {
        info = in.U8(at + 4, "st_info");
        other = in.U8(at + 5, "st_other");
        symbol.section = in.U16(at + 6, "st_shndx");
        symbol.value = in.Unsigned(at + 8, 8, "st_value");
    } else {
        symbol.value = in.U32(at + 4, "st_value");
        info = in.U8(at + 12, "st_info");
        other = in.U8(at + 13, "st_other");
        symbol.section = in.U16(at + 14, "st_shndx");
    }
    symbol.binding = static_cast<uint8_t>(info >> 4);
    symbol.type = static_cast<uint8_t>(info & 0xF);
    symbol.visibility = static_cast<uint8_t>(other & 3);
    symbol.name = in.Text(table.stringsOffset, table.stringsSize, name);
    return symbol;
}

std::vector<ElfSymbol> ReadSymbols(std::span<const unsigned char> file)
{
    const ElfReader in(file);
    const FileHeader header = ReadFileHeader(in);
    std::optional<TableLocation> table = LocateThroughSections(in, header);
    if (!table)
        table = LocateThroughSegments(in, header);
    std::vector<ElfSymbol> symbols;
    if (!table)
        return symbols;  // no dynamic symbols: a static program
    RequireTable(in, table->symbolsOffset, table->symbolCount, table->entrySize, "dynamic symbol table");
    if (!Inside(table->stringsOffset, table->stringsSize, in.Size()))
        Refuse("truncated ELF file: the dynamic string table (offset " + std::to_string(table->stringsOffset) + ", " +
               std::to_string(table->stringsSize) + " bytes) lies past the end of the file (" +
               std::to_string(in.Size()) + " bytes)");
    symbols.reserve(static_cast<size_t>(table->symbolCount));
    for (uint64_t index = 1; index < table->symbolCount; ++index)
        symbols.push_back(ReadSymbol(in, *table, index));
    return symbols;
}

}  // namespace

bool ElfSymbol::IsExported() const noexcept
{
    if (!IsDefined() || type == kElfTypeSection || type == kElfTypeFile)
        return false;
    if (binding != kElfBindGlobal && binding != kElfBindWeak && binding != kElfBindGnuUnique)
        return false;
    return visibility == 0 || visibility == 3;  // default or protected
}

ElfSymbolTable ReadElfDynamicSymbols(std::span<const unsigned char> file)
{
    ElfSymbolTable table;
    try {
        table.symbols = ReadSymbols(file);
        table.ok = true;
    } catch (const Refused& refused) {
        table.symbols.clear();
        table.error = refused.what();
    }
    return table;
}

bool ReadElfDefinedSymbols(std::span<const unsigned char> file, std::vector<std::string>& names, std::string& error)
{
    names.clear();
    ElfSymbolTable table = ReadElfDynamicSymbols(file);
    if (!table.ok) {
        error = std::move(table.error);
        return false;
    }
    error.clear();
    for (ElfSymbol& symbol : table.symbols)
        if (symbol.IsDefined())
            names.push_back(std::move(symbol.name));
    return true;
}

bool ElfExportsSymbol(std::span<const unsigned char> file, std::string_view name, std::string* error)
{
    const ElfSymbolTable table = ReadElfDynamicSymbols(file);
    if (error)
        *error = table.error;
    return std::any_of(table.symbols.begin(), table.symbols.end(),
                       [&](const ElfSymbol& symbol) { return symbol.name == name && symbol.IsExported(); });
}

}  // namespace qm::platform
