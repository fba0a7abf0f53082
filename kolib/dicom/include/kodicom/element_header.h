// Element headers of the encoded dataset: decoding a header, reading tags and
// words in place, and passing over values the reader does not keep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kodicom/charset.h"
#include "kodicom/transfer_syntax.h"
#include "kodicom/vr.h"

namespace ko::dicom {

constexpr uint32_t kItemTag = 0xFFFEE000;
constexpr uint32_t kItemDelimitationTag = 0xFFFEE00D;
constexpr uint32_t kSequenceDelimitationTag = 0xFFFEE0DD;
constexpr uint32_t kPixelDataTag = 0x7FE00010;
constexpr uint32_t kTransferSyntaxUidTag = 0x00020010;
constexpr uint32_t kSpecificCharacterSetTag = 0x00080005;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;

// Sequences and items nested deeper than this are refused as invalid data.
constexpr int kMaxNestingDepth = 64;

// The unread part of the caller's bytes.
struct byte_range {
    const uint8_t* position;
    size_t left;

    void advance(size_t count) noexcept
    {
        position += count;
        left -= count;
    }
};

struct read_context {
    // Keep the character set: (0008,0005) does not change it.
    static constexpr uint32_t kKeepCharset = 0x100;

    uint32_t flags = 0;
    const transfer_syntax* encoding = &explicit_vr_little_endian();
    const transfer_syntax* namedTransferSyntax = nullptr;  // from (0002,0010), captured once
    const charset* characterSet = &ascii_charset();
    uint32_t tag = 0;
    uint16_t vr = 0;
    value_type storageKind = value_type::none;
    uint32_t length = 0;
    // Set for a UN element of undefined length read as a sequence: its items
    // are implicit VR little endian whatever the transfer syntax says.
    bool implicitSequence = false;
    // What the VRs that depend on context follow in implicit VR: Pixel
    // Representation (0028,0103) and the first value of LUT Descriptor
    // (0028,3002), as read before in this dataset or one enclosing it; -1
    // until then.
    int32_t pixelRepresentation = -1;
    int32_t lutEntries = -1;

    bool explicit_vr() const noexcept { return encoding && encoding->explicitVr == 1; }
    // Explicit VR Big Endian writes tags and lengths big-endian; the VR
    // letters keep their order.
    bool big_endian() const noexcept { return encoding && encoding->bigEndian; }
};

// The VR of a tag in implicit VR: the dictionary's; LO for a private creator
// (gggg,0010) to (gggg,00FF) of an odd group, as the standard fixes it; UN
// for the rest.
uint16_t implicit_vr(uint32_t tag) noexcept;

// How the dictionary's VR of a tag depends on context: 0 not at all, 1 "US or
// SS", 2 "OB or OW", 3 "US or OW", 4 "US or SS or OW".
int ambiguous_vr_kind(uint32_t tag) noexcept;

// The VR an implicit-VR element of the tag has, as the standard resolves the
// dictionary's choices: "OB or OW" is OW (OB for encapsulated pixel data, of
// undefined length); "US or SS" is SS when the pixel representation is 1;
// LUT Data is US when the LUT has one entry, else OW. A tag the dictionary
// lacks (UN) stays UN.
uint16_t resolve_implicit_vr(uint32_t tag, uint16_t dictionaryVr, uint32_t length,
                             const read_context& context) noexcept;

// Decodes the header at the range's position into the context and moves the
// range past the header (never into the value). Tags and lengths are read in
// the byte order of the context's encoding (big-endian for Explicit VR Big
// Endian, whose meta group the caller reads as little-endian). False, with range and context
// untouched, when the header does not fit. Raises "Invalid VR" (DICOM error 3)
// for an explicit VR that is no VR.
bool read_element_header(byte_range& range, read_context& context);

// The tag or 16-bit word at the address, without moving; an out-of-range error
// "Insufficient size" when the bytes do not hold it.
uint32_t read_tag(const uint8_t* bytes, size_t count);
uint16_t read_uint16(const uint8_t* bytes, size_t count);
uint32_t read_uint32(const uint8_t* bytes, size_t count);
inline uint32_t peek_tag(const uint8_t* bytes, size_t count) { return read_tag(bytes, count); }
inline uint16_t peek_vr(const uint8_t* bytes, size_t count) { return read_uint16(bytes, count); }

// The tag at the range's position in the context's byte order, without moving.
uint32_t peek_tag(const byte_range& range, const read_context& context);
// The 32-bit length after an item or delimitation tag; moves past both.
uint32_t read_length_after_tag(byte_range& range, const read_context& context);

// Moves the range past the value of the element whose header was just read.
// Undefined-length sequences are walked item by item, encapsulated pixel data
// fragment by fragment; any other undefined length is "Invalid message
// encoding" (DICOM error 16). A value longer than the bytes left is "Invalid
// DICOM file.".
void skip_value(byte_range& range, read_context& context);

// The walks behind skip_value, for a range just past the element's header.
void skip_undefined_sequence(byte_range& range, read_context& context, int depth = 0);
void skip_pixel_data(byte_range& range, read_context& context);

}  // namespace ko::dicom
