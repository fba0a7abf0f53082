/*
 * Checks the reader of ELF dynamic symbols against nm on installed libraries, and against damaged
 * copies of libz held in memory. The comparison with nm runs on the untouched bytes and again with
 * the section header table erased, so both routes to the symbols must give the same sorted names.
 * The refusal tests patch a copy at fixed offsets of the little-endian ELF64 layout, then expect a
 * failed result, no symbols and a message that tells the reason.
 */
#include "platform/elf_exports.h"

#include <gtest/gtest.h>
#include "testsupport/peer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace elf_exports_test {

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector and no error, so callers check existence
    // or size themselves.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What binutils' nm lists as the file's defined dynamic symbols, version
// suffixes ("@@GLIBC_2.2.5") cut off, sorted.
std::vector<std::string> NmDefinedSymbols(const std::string& path)
{
    std::vector<std::string> names;
    // Errors of the shell and of nm are dropped; a missing nm shows up as an empty list, which the
    // calling test asserts against.
    const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // The name is the last column: "0000000000002a10 T inflate@@V1" gives "inflate@@V1" here
        // and "inflate" after the cut below.
        const size_t last = text.rfind(' ');
        if (last == std::string::npos)
            continue;
        std::string name = text.substr(last + 1);
        // Without an '@', find returns npos and substr keeps the whole name.
        name = name.substr(0, name.find('@'));
        names.push_back(name);
    }
    pclose(pipe);
    // Duplicates stay in: a symbol exported in two versions is listed twice, so the comparison
    // also covers how often a name occurs.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> OurDefinedSymbols(const Bytes& file, std::string* error = nullptr)
{
    std::vector<std::string> names;
    std::string why;
    // The expectation does not stop the function; after a failed read the names gathered so far
    // are still sorted and returned.
    EXPECT_TRUE(qm::platform::ReadElfDefinedSymbols(file, names, why)) << why;
    if (error)
        *error = why;
    std::sort(names.begin(), names.end());
    return names;
}

// A copy of the ELF64 file with its section header table forgotten, so the
// reader must find the symbols through the dynamic segment.
Bytes WithoutSectionHeaders(Bytes file)
{
    // The parameter is a copy, so the caller's bytes stay intact. The file must hold at least the
    // 64 bytes of the ELF64 header.
    std::memset(file.data() + 40, 0, 8);  // e_shoff
    std::memset(file.data() + 60, 0, 4);  // e_shnum, e_shstrndx
    return file;
}

class SystemLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(SystemLibrary, AgreesWithNmThroughSectionsAndThroughTheDynamicSegment)
{
    const std::string path = std::string("/lib/x86_64-linux-gnu/") + GetParam();
    QM_REQUIRE_PEER(std::filesystem::exists(path), path);
    const std::vector<std::string> expected = NmDefinedSymbols(path);
    ASSERT_FALSE(expected.empty()) << "nm listed nothing for " << path;
    const Bytes file = ReadFile(path);
    EXPECT_EQ(OurDefinedSymbols(file), expected);
    EXPECT_EQ(OurDefinedSymbols(WithoutSectionHeaders(file)), expected);
}

INSTANTIATE_TEST_SUITE_P(ElfExports, SystemLibrary,
                         ::testing::Values("libc.so.6", "libm.so.6", "libz.so.1", "libstdc++.so.6",
                                           "libsqlite3.so.0"));

class ElfExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_libz = ReadFile("/lib/x86_64-linux-gnu/libz.so.1");
        // 64 bytes is the size of the ELF64 file header; Get and Put index into the bytes without
        // a bounds check and rely on it.
        QM_REQUIRE_PEER(m_libz.size() >= 64, "libz");
    }
    // Reads a little-endian number from its highest byte down: the bytes 34 12 with width 2 give
    // 0x12, then 0x1234.
    static uint64_t Get(const Bytes& file, size_t offset, unsigned width)
    {
        uint64_t value = 0;
        for (unsigned i = width; i-- > 0;)
            value = (value << 8) | file[offset + i];
        return value;
    }
    // The inverse of Get, lowest byte first; bits of the value above the given width are dropped.
    static void Put(Bytes& file, size_t offset, unsigned width, uint64_t value)
    {
        for (unsigned i = 0; i < width; ++i)
            file[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    // Offset of the section header of the SHT_DYNSYM section.
    size_t DynsymHeader() const
    {
        const uint64_t table = Get(m_libz, 40, 8);
        const uint64_t count = Get(m_libz, 60, 2);
        for (uint64_t i = 0; i < count; ++i) {
            // Section headers are 64 bytes each with the type at byte 4, so for a table at 1000,
            // header 3 starts at 1192 and its type is at 1196.
            const size_t at = static_cast<size_t>(table + i * 64);
            if (Get(m_libz, at + 4, 4) == 11)
                return at;
        }
        ADD_FAILURE() << "no .dynsym in libz";
        return 0;
    }
    // A refusal must be complete: no symbols read before the fault was met may remain beside the
    // error.
    static std::string Refusal(const Bytes& file)
    {
        const qm::platform::ElfSymbolTable table = qm::platform::ReadElfDynamicSymbols(file);
        EXPECT_FALSE(table.ok);
        EXPECT_TRUE(table.symbols.empty());
        return table.error;
    }

    Bytes m_libz;
};

TEST_F(ElfExports, FindsAnExportByItsExactName)
{
    std::string error;
    EXPECT_TRUE(qm::platform::ElfExportsSymbol(m_libz, "inflate", &error));
    EXPECT_EQ(error, "");
    // A difference in case and a mere prefix must both miss, which rules out folded or partial
    // comparison.
    EXPECT_FALSE(qm::platform::ElfExportsSymbol(m_libz, "Inflate"));
    EXPECT_FALSE(qm::platform::ElfExportsSymbol(m_libz, "inflat"));
    // libz imports memcpy: undefined symbols are no exports.
    EXPECT_FALSE(qm::platform::ElfExportsSymbol(m_libz, "memcpy"));
}

TEST_F(ElfExports, RefusesTruncatedFilesAtEveryLength)
{
    // Cut points across the file header, the tables in the middle and the
    // section headers at the end; each cut file is refused, never read past.
    const size_t size = m_libz.size();
    for (size_t length : {size_t{0}, size_t{3}, size_t{15}, size_t{40}, size_t{63}, size / 4, size / 2, size - 64,
                          size - 1}) {
        const Bytes cut(m_libz.begin(), m_libz.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string error = Refusal(cut);
        EXPECT_FALSE(error.empty()) << "length " << length;
        // Below 64 bytes not even the file header is whole, and any non-empty reason will do.
        if (length >= 64) {
            EXPECT_NE(error.find("truncated ELF file"), std::string::npos) << error;
        }
    }
}

TEST_F(ElfExports, RefusesCorruptedTablesWithAReason)
{
    // Offsets from the file's start, or (dynsym) from the .dynsym section header.
    struct Case {
        const char* what;
        bool inDynsymHeader;
        size_t offset;
        unsigned width;
        uint64_t value;
        const char* reason;
    };
    // The values aim at the bounds checks. The section header offset lies 9 below 2^64, so adding
    // a table size of 64 would wrap round to 55 and look valid; the entry sizes 12 and 8 are
    // smaller than the 64-byte section header and the 24-byte symbol.
    const Case cases[] = {
        {"signature", false, 1, 1, 'X', "not an ELF file"},
        {"class", false, 4, 1, 7, "unknown ELF class"},
        {"byte order", false, 5, 1, 0, "unknown ELF byte order"},
        {"section header offset", false, 40, 8, ~uint64_t{0} - 8, "section header table"},
        {"section entry size", false, 58, 2, 12, "too small"},
        {"string table link", true, 40, 4, 0xFFFF, "names string table"},
        {"symbol table size", true, 32, 8, uint64_t{1} << 40, "dynamic symbol table"},
        {"symbol entry size", true, 56, 8, 8, "too small"},
        {"symbol table offset", true, 24, 8, ~uint64_t{0}, "dynamic symbol table"},
    };
    const size_t dynsym = DynsymHeader();
    for (const Case& c : cases) {
        // Each case starts from fresh bytes, so the message can only come from this one change.
        Bytes file = m_libz;
        Put(file, (c.inDynsymHeader ? dynsym : 0) + c.offset, c.width, c.value);
        const std::string error = Refusal(file);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(ElfExports, RefusesANameOutsideItsStringTable)
{
    Bytes file = m_libz;
    const size_t dynsym = DynsymHeader();
    const uint64_t symbols = Get(file, dynsym + 24, 8);
    // Symbols are 24 bytes and symbol 0 is the reserved empty one, so the first real entry is
    // patched.
    Put(file, static_cast<size_t>(symbols + 24), 4, 0x7FFFFFFF);  // st_name of symbol 1
    EXPECT_NE(Refusal(file).find("outside the string table"), std::string::npos);

    // A string table whose last name has no terminator.
    file = m_libz;
    // The link field holds the index of the section with the names; its header gives the offset at
    // byte 24 and the size at byte 32.
    const uint64_t link = Get(file, dynsym + 40, 4);
    const size_t strtab = static_cast<size_t>(Get(file, 40, 8) + link * 64);
    const uint64_t stringsOffset = Get(file, strtab + 24, 8);
    const uint64_t stringsSize = Get(file, strtab + 32, 8);
    // Overwriting every byte removes all terminators, while the name offsets themselves still lie
    // inside the table.
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(stringsOffset),
              file.begin() + static_cast<std::ptrdiff_t>(stringsOffset + stringsSize), 'a');
    EXPECT_NE(Refusal(file).find("runs past the end of the string table"), std::string::npos);
}

TEST_F(ElfExports, AFileWithoutDynamicSymbolsExportsNothing)
{
    // Only a file header: no sections, no segments (as a static object).
    Bytes file(m_libz.begin(), m_libz.begin() + 64);
    // Only the offsets are cleared. The entry counts copied from libz remain, so a zero offset
    // alone must mean that there is no table.
    Put(file, 32, 8, 0);  // e_phoff
    Put(file, 40, 8, 0);  // e_shoff
    const qm::platform::ElfSymbolTable table = qm::platform::ReadElfDynamicSymbols(file);
    EXPECT_TRUE(table.ok) << table.error;
    EXPECT_TRUE(table.symbols.empty());
}

}  // namespace elf_exports_test
