// The IOD and module definitions: two row tables and one byte stream of item
// lists, compiled into the library.
//
// A list is a run of items ending with an END item; a list reference is the
// offset of its first item, and the stream starts with END so that 0 is the
// empty list. An item's header byte holds its kind in the low four bits;
// numbers are little-endian 32-bit:
//   1 module use  header (usage in bits 5-6), list reference
//   2 include     header, list reference
//   3 attribute   header (type in bits 5-6; bit 4: an item list follows the
//                 tag; bit 7: a flags byte follows the header), tag, [item
//                 list], [VR: flags bit 0], [default constant: flags bit 1],
//                 [one number each for flags bits 2, 3 and 4]
//   4 constant    header; one byte (bit 7), else a signed number (bit 4), else
//                 NUL-terminated text (bit 5), else nothing (the empty constant)
//   5 condition   header, expression list, then-list, else-list
//   6 operator    header (bits 4-5: equal, not equal, and, or)
//   8 END
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ko::dicom {

struct iod_row {
    const char* name;
    uint32_t retired;
    uint32_t items;  // the IOD's identifier
};

struct module_row {
    const char* name;
    uint32_t entity;  // information entity: 0 patient, 1 study, 2 series ...
    uint32_t items;   // the module's identifier
};

std::span<const iod_row> iod_table() noexcept;
std::span<const module_row> module_table() noexcept;
std::span<const uint8_t> iod_stream() noexcept;

// The row whose identifier is the reference; null when none.
const iod_row* find_iod(uint32_t reference) noexcept;
const module_row* find_module(uint32_t reference) noexcept;

enum class iod_kind : uint8_t {
    module_use = 1,
    include = 2,
    attribute = 3,
    constant = 4,
    condition = 5,
    op = 6,
    end = 8,
};

enum class iod_operator : uint8_t { equal = 0, not_equal = 1, and_ = 2, or_ = 3 };

// One decoded item. Raises std::runtime_error "Invalid IOD item" for an
// item of an invalid kind or one that runs past the stream.
struct iod_item {
    iod_kind kind;
    uint8_t header;
    uint32_t offset;  // of this item
    uint32_t next;    // offset of the item after it
    // module use and include: the referenced list; attribute: its item list
    uint32_t list = 0;
    uint32_t tag = 0;
    uint16_t vr = 0;           // inline VR, 0 when none
    uint32_t value = 0;        // attribute: default constant (0 none)
    uint32_t condition = 0;    // condition: the expression list
    uint32_t then_list = 0;
    uint32_t else_list = 0;
    int32_t number = 0;        // constant
    std::string_view text;     // constant
    bool has_byte = false, has_number = false, has_text = false;

    // Usage of a module use, requirement type of an attribute.
    unsigned level() const noexcept { return (header >> 5) & 3u; }
    iod_operator op() const noexcept { return static_cast<iod_operator>((header >> 4) & 3u); }

    static iod_item read(uint32_t offset);
};

}  // namespace ko::dicom
