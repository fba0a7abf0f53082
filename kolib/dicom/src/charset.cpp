/*
 * Finds character set records by defined term, by alias or by ISO 2022 escape sequence, all from
 * constant tables. Names go through a hash index built at compile time and are then compared in
 * full; escape sequences are matched byte by byte. The aliases, the escapes and the accessors
 * refer to records by their position in one table, and results are pointers or references into it,
 * so a record can be identified by its address.
 */
#include "kodicom/charset.h"

#include <cstring>

#include "hash_name.h"

namespace ko::dicom {
namespace {

// The position of a record is its identity for kAliases, kEscapes and the accessors below, so
// inserting or reordering rows means renumbering all of them. A record with a null term can be
// found by alias only.
constexpr charset kCharsets[] = {
    {20127, 0, "ASCII", "us-ascii", "ISO_IR 6"},                        // 0
    {20127, 1, "ASCII", "us-ascii", "ISO 2022 IR 6"},                   // 1
    {28591, 0, "Latin 1", "iso-8859-1", "ISO_IR 100"},                  // 2
    {28591, 1, "Latin 1", "iso-8859-1", "ISO 2022 IR 100"},             // 3
    {28592, 0, "Latin 2", "iso-8859-2", "ISO_IR 101"},                  // 4
    {28592, 1, "Latin 2", "iso-8859-2", "ISO 2022 IR 101"},             // 5
    {28593, 0, "Latin 3", "iso-8859-3", "ISO_IR 109"},                  // 6
    {28593, 1, "Latin 3", "iso-8859-3", "ISO 2022 IR 109"},             // 7
    {28594, 0, "Latin 4", "iso-8859-4", "ISO_IR 110"},                  // 8
    {28594, 1, "Latin 4", "iso-8859-4", "ISO 2022 IR 110"},             // 9
    {28595, 0, "Cyrillic", "iso-8859-5", "ISO_IR 144"},                 // 10
    {28595, 1, "Cyrillic", "iso-8859-5", "ISO 2022 IR 144"},            // 11
    {28596, 0, "Arabic", "iso-8859-6", "ISO_IR 127"},                   // 12
    {28596, 1, "Arabic", "iso-8859-6", "ISO 2022 IR 127"},              // 13
    {28597, 0, "Greek", "iso-8859-7", "ISO_IR 126"},                    // 14
    {28597, 1, "Greek", "iso-8859-7", "ISO 2022 IR 126"},               // 15
    {28598, 0, "Hebrew", "iso-8859-8", "ISO_IR 138"},                   // 16
    {28598, 1, "Hebrew", "iso-8859-8", "ISO 2022 IR 138"},              // 17
    {28599, 0, "Latin-5", "iso-8859-9", "ISO_IR 148"},                  // 18
    {28599, 1, "Latin-5", "iso-8859-9", "ISO 2022 IR 148"},             // 19
    {874, 0, "Thai", "windows-874", "ISO_IR 166"},                      // 20
    {874, 1, "Thai", "windows-874", "ISO 2022 IR 166"},                 // 21
    {932, 0, "Japanese", "shift_jis", "ISO_IR 13"},                     // 22
    {932, 3, "Japanese", "iso-2022-jp", "ISO 2022 IR 13"},              // 23
    {50220, 3, "Japanese", "iso-2022-jp", "ISO 2022 IR 87"},            // 24
    {50220, 3, "Japanese", "iso-2022-jp", "ISO 2022 IR 159"},           // 25
    {51949, 1, "Korean", "euc-kr", "ISO 2022 IR 149"},                  // 26
    {936, 1, "Simplified Chinese", "gb2312", "ISO 2022 IR 58"},         // 27
    {936, 0, "Chinese", "gb2312", "GBK"},                               // 28
    {54936, 0, "Chinese", "gb18030", "GB18030"},                        // 29
    {65001, 0, "UTF-8", "utf-8", "ISO_IR 192"},                         // 30
    {65000, 0, "UTF-7", "utf-7", nullptr},                              // 31
    {1200, 0, "UTF-16", "utf-16", nullptr},                             // 32
    {1200, 0, "UTF-16BE", "utf-16be", nullptr},                         // 33
};
// Catches an added or dropped row, but not two rows that changed places.
static_assert(std::size(kCharsets) == 34);

// The names a record answers to besides its defined term.
struct Alias {
    const char* name;
    unsigned index;
};
// Where several records share a name, the alias settles which one it means: "iso-2022-jp" stands
// in rows 23, 24 and 25 and gives 23.
constexpr Alias kAliases[] = {
    {"us-ascii", 0},     {"iso-8859-1", 2},   {"iso-8859-2", 4},  {"iso-8859-3", 6},  {"iso-8859-4", 8},
    {"iso-8859-5", 10},  {"iso-8859-6", 12},  {"iso-8859-7", 14}, {"iso-8859-8", 16}, {"iso-8859-9", 18},
    {"windows-874", 20}, {"shift_jis", 22},   {"iso-2022-jp", 23}, {"euc-kr", 26},    {"gb2312", 27},
    {"gb18030", 29},     {"utf-8", 30},       {"utf-7", 31},      {"utf-16", 32},     {"utf-16be", 33},
};

constexpr uint32_t Hash(const char* text) { return hash_name(text, text + std::char_traits<char>::length(text)); }

struct Key {
    uint32_t hash;
    unsigned index;
};

struct Keys {
    // Room for a term and an alias per entry; null terms and repeated hashes leave the tail
    // unused, so loops must stop at count and not at the array's size.
    Key all[std::size(kCharsets) + std::size(kAliases)];
    size_t count;
};

// Every term and alias by its hash; a hash already taken keeps its first record.
constexpr Keys MakeKeys()
{
    Keys keys{};
    auto add = [&keys](uint32_t hash, unsigned index) {
        // Keeping hashes unique lets find_charset stop at its first match. Terms are added before
        // aliases, so a term wins over an alias with the same hash.
        for (size_t i = 0; i < keys.count; ++i)
            if (keys.all[i].hash == hash)
                return;
        keys.all[keys.count++] = {hash, index};
    };
    for (unsigned i = 0; i < std::size(kCharsets); ++i)
        if (kCharsets[i].term)
            add(Hash(kCharsets[i].term), i);
    for (const Alias& alias : kAliases)
        add(Hash(alias.name), alias.index);
    return keys;
}
constexpr Keys kKeys = MakeKeys();

// Letters and digits only, case folded: the form every name is compared in.
constexpr bool SameName(const char* a, const char* aEnd, const char* b)
{
    auto significant = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (;;) {
        // Separators are skipped before the end test, so trailing ones don't matter either:
        // "iso-ir 100 " equals "ISO_IR 100". "ISO_IR 10" does not, because one text ends while the
        // other still has a 0.
        while (a != aEnd && !significant(*a))
            ++a;
        while (*b && !significant(*b))
            ++b;
        if (a == aEnd || !*b)
            return a == aEnd && !*b;
        if (fold(*a++) != fold(*b++))
            return false;
    }
}

// Ties an escape sequence to the record it switches to. Two sequences may share a record, as ")I"
// and "(J" do with 23.
struct Escape {
    const char* sequence;  // the bytes after ESC
    unsigned index;
};

// The designations of PS3.3 C.12.1.1.2 and PS3.5 6.1.2.5.
constexpr Escape kEscapes[] = {
    {"(B", 1},   {"-A", 3},   {"-B", 5},   {"-C", 7},   {"-D", 9},   {"-L", 11},
    {"-G", 13},  {"-F", 15},  {"-H", 17},  {"-M", 19},  {"-T", 21},  {")I", 23},
    {"(J", 23},  {"$B", 24},  {"$(D", 25}, {"$)C", 26}, {"$)A", 27},
};

}  // namespace

std::span<const charset> charsets() noexcept { return kCharsets; }

// Returns null for null, empty or unknown text; no default set is chosen here, so that is left to
// the caller.
const charset* find_charset(const char* text, size_t length) noexcept
{
    if (!text || length == 0)
        return nullptr;
    const uint32_t hash = hash_name(text, text + length);
    for (size_t i = 0; i < kKeys.count; ++i) {
        if (kKeys.all[i].hash != hash)
            continue;
        const charset& found = kCharsets[kKeys.all[i].index];
        // The hash picks the record; the names make sure it is the one meant.
        if ((found.term && SameName(text, text + length, found.term)))
            return &found;
        // The text may be an alias rather than the term: "utf-8" differs from "ISO_IR 192" but
        // matches the alias of record 30.
        for (const Alias& alias : kAliases)
            if (alias.index == kKeys.all[i].index && SameName(text, text + length, alias.name))
                return &found;
        // No later key has this hash, so a failed name comparison settles the search.
        return nullptr;
    }
    return nullptr;
}

const charset& ascii_charset() noexcept { return kCharsets[0]; }
const charset& iso2022_ascii_charset() noexcept { return kCharsets[1]; }
const charset& utf8_charset() noexcept { return kCharsets[30]; }

// On a match, consumed counts the ESC byte too: 3 for "(B", 4 for "$)C". Otherwise it is 0 and the
// result is null.
const charset* find_iso2022_escape(const char* bytes, size_t count, size_t& consumed) noexcept
{
    consumed = 0;
    // The shortest sequence is ESC and two more bytes.
    if (!bytes || count < 3 || bytes[0] != '\x1B')
        return nullptr;
    for (const Escape& escape : kEscapes) {
        const size_t length = std::strlen(escape.sequence);
        // The length is tested first so that the comparison stays within the given bytes; with
        // only three left, "$(D" cannot match. No sequence begins with another one, so the order
        // of the table does not affect the result.
        if (count >= length + 1 && std::memcmp(bytes + 1, escape.sequence, length) == 0) {
            consumed = length + 1;
            return &kCharsets[escape.index];
        }
    }
    return nullptr;
}

// The sequence comes without its ESC byte, and is empty for a set that has none, such as "ISO_IR
// 100". A set with two sequences gives the first in the table, ")I" for record 23.
std::string_view iso2022_escape_of(const charset& set) noexcept
{
    for (const Escape& escape : kEscapes)
        if (&kCharsets[escape.index] == &set)
            return escape.sequence;
    return {};
}

}  // namespace ko::dicom
