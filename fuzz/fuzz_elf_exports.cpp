// Arbitrary bytes as an ELF file. The reader either refuses them with a
// reason or returns symbols whose names came from inside the file; asking for
// one export must agree with the symbol list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/elf_exports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const unsigned char> file(data, size);
    const qm::platform::ElfSymbolTable table = qm::platform::ReadElfDynamicSymbols(file);
    if (table.ok == !table.error.empty())
        std::abort();
    if (!table.ok && !table.symbols.empty())
        std::abort();
    for (const qm::platform::ElfSymbol& symbol : table.symbols) {
        if (symbol.name.size() >= size)
            std::abort();
    }
    const std::string wanted = table.symbols.empty() ? std::string("Ko_GetFactory") : table.symbols.back().name;
    bool listed = false;
    for (const qm::platform::ElfSymbol& symbol : table.symbols)
        listed = listed || (symbol.name == wanted && symbol.IsExported());
    std::string error;
    if (qm::platform::ElfExportsSymbol(file, wanted, &error) != listed)
        std::abort();
    return 0;
}
