// The export table of an ELF shared object read from its bytes, without
// loading or running it: the dynamic symbol table (.dynsym with its string
// table), found through the section headers or, when a file has none, through
// the dynamic segment. 32- and 64-bit files of either byte order.
//
// Every offset, size and count taken from the file is checked against the
// file's size before it is used; a file that breaks any of them is refused
// with a message that says what is wrong, never read past its end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::platform {

// Symbol bindings, types and the undefined section index of the ELF format.
inline constexpr uint8_t kElfBindLocal = 0;
inline constexpr uint8_t kElfBindGlobal = 1;
inline constexpr uint8_t kElfBindWeak = 2;
inline constexpr uint8_t kElfBindGnuUnique = 10;
inline constexpr uint8_t kElfTypeSection = 3;
inline constexpr uint8_t kElfTypeFile = 4;
inline constexpr uint16_t kElfSectionUndefined = 0;

struct ElfSymbol {
    std::string name;
    uint8_t binding = 0;     // st_info >> 4
    uint8_t type = 0;        // st_info & 0xF
    uint8_t visibility = 0;  // st_other & 3
    uint16_t section = 0;    // st_shndx
    uint64_t value = 0;

    bool IsDefined() const noexcept { return section != kElfSectionUndefined; }
    // Defined, global, weak or unique, default or protected visibility: what
    // the dynamic loader would resolve a lookup by name to.
    bool IsExported() const noexcept;
};

struct ElfSymbolTable {
    bool ok = false;
    std::string error;  // why the file was refused (empty when ok)
    // Every entry of the dynamic symbol table after the null entry, in file
    // order. A file without a dynamic table (a static program) has none.
    std::vector<ElfSymbol> symbols;
};

// Reads the dynamic symbol table from the file's bytes.
ElfSymbolTable ReadElfDynamicSymbols(std::span<const unsigned char> file);

// The names of the defined dynamic symbols (what `nm -D --defined-only`
// lists, without version suffixes), in file order. False with `error` set
// when the file is refused.
bool ReadElfDefinedSymbols(std::span<const unsigned char> file, std::vector<std::string>& names,
                           std::string& error);

// True when the file exports a symbol of exactly that name (case-sensitive).
// A refused file exports nothing; `error` (optional) then says why.
bool ElfExportsSymbol(std::span<const unsigned char> file, std::string_view name, std::string* error = nullptr);

}  // namespace qm::platform
