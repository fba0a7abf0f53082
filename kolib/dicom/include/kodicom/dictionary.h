// The tag and UID dictionaries: static tables compiled into the library,
// sorted indexes over them, and their lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ko::dicom {

enum class tag_source : uint32_t {
    dicom = 1,
    dicos = 2,
    diconde = 3,
    retired = 4,
    private_ = 5,  // the system's own attributes
};

struct tag_entry {
    uint32_t tag;   // group in the high 16 bits
    uint32_t mask;  // 0xFFFFFFFF, or the fixed bits of a repeating family
    uint16_t vr;    // vr_code of the two letters
    const char* keyword;
    const char* name;
    uint32_t source;  // tag_source
};

struct uid_entry {
    const char* uid;
    const char* name;
    uint32_t kind;   // Ko::Dicom::UidKind bits
    uint32_t flags;  // 1 retired, 16 DICOS, 32 DICONDE
    uint32_t iod;    // the IOD definition of a SOP class; 0 where none is known
};

// Every record in ascending tag order; a repeating family comes before a
// single attribute of the same tag.
std::span<const tag_entry> tag_table() noexcept;

// The exact tag (no masking: (6002,3000) is not found, (6000,3000) is); of
// two records with one tag, the first. Null when absent.
const tag_entry* lookup_tag(uint32_t tag) noexcept;

// Exact, case-sensitive keyword. Null when absent.
const tag_entry* lookup_keyword(std::string_view keyword) noexcept;

// The dictionary's VR for the exact tag; UN when the tag is not listed.
uint16_t dictionary_vr(uint32_t tag) noexcept;

// The standard UIDs in registry order, then the organisation's own six under
// the organisation UID root in force (none while no root is set).
std::span<const uid_entry> uid_table();

// Null for a null text or an unknown UID.
const uid_entry* lookup_uid(const char* uid);
const uid_entry* lookup_uid(std::string_view uid);

}  // namespace ko::dicom
