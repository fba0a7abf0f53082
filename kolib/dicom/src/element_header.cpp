/*
 * Reads DICOM element headers from a byte range and steps past values without storing them.
 * read_element_header moves the range beyond tag, VR and length and records what it found in the
 * read_context; skip_value then chooses its path from that context, so it must run before another
 * header is read. Values that later decoding depends on, such as transfer syntax and character
 * set, are peeked at while their header is read, and their bytes stay in the range.
 * Undefined-length sequences are walked item by item with a bounded nesting depth, and nested
 * headers overwrite the same context.
 */
#include "kodicom/element_header.h"

#include <cstring>
#include <stdexcept>

#include "kodicom/byte_swap.h"
#include "kodicom/dictionary.h"
#include "kodicom/errors.h"

namespace ko::dicom {
namespace {

// The value of the header just read, when it lies within the bytes left.
const char* ValueBytes(const byte_range& range, uint32_t length)
{
    // Checked before a pointer is handed out, because the capture functions index text by the
    // header's length and not by the bytes left.
    if (length > range.left)
        throw_invalid_file();
    return reinterpret_cast<const char*>(range.position);
}

void CaptureTransferSyntax(const byte_range& range, read_context& context)
{
    const char* text = ValueBytes(range, context.length);
    size_t length = context.length;
    // UI values are padded to even length with a NUL, which is not part of the UID. A 20-byte
    // value ending in NUL is looked up as 19 characters.
    if (length != 0 && text[length - 1] == '\0')
        --length;
    context.namedTransferSyntax = find_transfer_syntax(text, length);
}

void CaptureCharacterSet(const byte_range& range, read_context& context)
{
    // With kKeepCharset set, or with an empty value, the character set already in the context
    // stays; only the fallback below can still apply.
    if (!(context.flags & read_context::kKeepCharset) && context.length != 0) {
        const char* text = ValueBytes(range, context.length);
        size_t length = context.length;
        if (text[length - 1] == ' ')
            --length;
        if (length != 0) {
            const void* backslash = std::memchr(text, '\\', length);
            // An empty first value, as in "\ISO 2022 IR 87", means the default repertoire with
            // code extensions.
            if (backslash == text) {
                context.characterSet = &iso2022_ascii_charset();
            } else {
                // Only the first of several values selects the set: in "ISO 2022 IR 6\ISO 2022 IR
                // 87" the backslash is at offset 13, so 13 characters are looked up.
                const size_t first = backslash ? static_cast<size_t>(static_cast<const char*>(backslash) - text) : length;
                context.characterSet = find_charset(text, first);
            }
        }
    }
    // Ensures that characterSet is not null once this element has been handled, even if the value
    // was blank or the lookup gave null.
    if (!context.characterSet)
        context.characterSet = &ascii_charset();
}

struct AmbiguousEntry {
    uint32_t tag;
    uint32_t mask;
    int kind;
};

// Searched from the top, so a specific entry must stand before a broader one that matches the same
// tag.
constexpr AmbiguousEntry kAmbiguous[] = {
#include "generated/ambiguous_vr_entries.inc"
};

// The values later VRs depend on, when the whole value is in the range (a
// value that runs past it fails when it is stored).
void CaptureContextValue(const byte_range& range, read_context& context)
{
    if (context.length < 2 || context.length == kUndefinedLength || context.length > range.left)
        return;
    const uint16_t first = load16(range.position, context.big_endian());
    if (context.tag == 0x00280103)
        context.pixelRepresentation = first;
    else
        context.lutEntries = first;
}

// Compares before advancing, so a length beyond the range throws and leaves the position where it
// was.
void Skip(byte_range& range, uint32_t length)
{
    if (length > range.left)
        throw_invalid_file();
    range.advance(length);
}

// The elements of one undefined-length item, up to and including its
// delimitation item (or the end of the bytes).
void SkipItemElements(byte_range& range, read_context& context, int depth)
{
    while (range.left >= 4) {
        if (peek_tag(range, context) == kItemDelimitationTag) {
            read_length_after_tag(range, context);
            return;
        }
        // Between 4 and 7 bytes can hold a tag but no header, so the loop runs and the failed read
        // ends up here.
        if (!read_element_header(range, context))
            throw_insufficient_size();
        // Handled here and not through skip_value, which passes no depth; the nesting limit would
        // otherwise start afresh at each level.
        if (context.storageKind == value_type::items && context.length == kUndefinedLength) {
            skip_undefined_sequence(range, context, depth + 1);
        } else {
            skip_value(range, context);
        }
    }
    // Ending exactly at the last byte is accepted as the end of the item; one to three stray bytes
    // are not.
    if (range.left != 0)
        throw_insufficient_size();
}

}  // namespace

uint16_t implicit_vr(uint32_t tag) noexcept
{
    const uint16_t code = dictionary_vr(tag);
    const uint16_t element = static_cast<uint16_t>(tag);
    // Elements 0010 to 00FF of an odd group are private creator names, which are LO. For example,
    // 0x00090010 gives LO when the dictionary has no VR for it, while 0x00091001 stays UN.
    if (code == vr::UN && (tag >> 16 & 1) && element >= 0x0010 && element <= 0x00FF)
        return vr::LO;
    return code;
}

int ambiguous_vr_kind(uint32_t tag) noexcept
{
    // The mask clears the tag bits that may vary. An entry's own tag must have those bits zero, or
    // the comparison could not succeed.
    for (const AmbiguousEntry& entry : kAmbiguous)
        if ((tag & entry.mask) == entry.tag)
            return entry.kind;
    return 0;
}

uint16_t resolve_implicit_vr(uint32_t tag, uint16_t dictionaryVr, uint32_t length,
                             const read_context& context) noexcept
{
    if (dictionaryVr == vr::UN)
        return dictionaryVr;  // not in the dictionary: nothing to resolve
    // Kinds 1 and 3 rely on values captured from earlier elements, so the result depends on
    // headers being read in file order. A pixelRepresentation of 1 gives SS, and any other value
    // gives US.
    switch (ambiguous_vr_kind(tag)) {
    case 1:
        return context.pixelRepresentation == 1 ? vr::SS : vr::US;
    case 2:
        // Only encapsulated pixel data has the undefined length and is OB;
        // any other undefined length is taken for a sequence below.
        return length == kUndefinedLength ? dictionaryVr : vr::OW;
    case 3:
        return context.lutEntries == 1 ? vr::US : vr::OW;
    case 4:
        return vr::OW;
    default:
        return dictionaryVr;
    }
}

// Leaves the position alone, so the caller can still read the same bytes as a header or delimiter.
// Little endian bytes FE FF 00 E0 give 0xFFFEE000.
uint32_t peek_tag(const byte_range& range, const read_context& context)
{
    if (range.left < 4)
        throw_insufficient_size();
    const bool big = context.big_endian();
    return static_cast<uint32_t>(load16(range.position, big)) << 16 | load16(range.position + 2, big);
}

// Expects the position to be at the tag, not after it: 4 bytes of tag and 4 of length are consumed
// together.
uint32_t read_length_after_tag(byte_range& range, const read_context& context)
{
    if (range.left < 8)
        throw_insufficient_size();
    const uint32_t length = load32(range.position + 4, context.big_endian());
    range.advance(8);
    return length;
}

// Takes no context and reads little endian whatever the transfer syntax of the data set.
uint32_t read_tag(const uint8_t* bytes, size_t count)
{
    if (count < 4)
        throw_insufficient_size();
    return static_cast<uint32_t>(load_le16(bytes)) << 16 | load_le16(bytes + 2);
}

uint16_t read_uint16(const uint8_t* bytes, size_t count)
{
    if (count < 2)
        throw_insufficient_size();
    return load_le16(bytes);
}

uint32_t read_uint32(const uint8_t* bytes, size_t count)
{
    if (count < 4)
        throw_insufficient_size();
    return load_le32(bytes);
}

bool read_element_header(byte_range& range, read_context& context)
{
    // False means too few bytes for a header; neither range nor context has been changed then, so
    // the caller can retry with more bytes.
    if (range.left < 8)
        return false;
    const uint8_t* bytes = range.position;
    const bool big = context.big_endian();
    const uint32_t tag = static_cast<uint32_t>(load16(bytes, big)) << 16 | load16(bytes + 2, big);
    uint16_t code;
    uint32_t length;
    size_t headerSize = 8;
    // Delimitation items carry no VR, in explicit VR too.
    const bool delimiter = (tag >> 16) == 0xFFFE;
    if (context.explicit_vr() && !delimiter) {
        // The VR is two characters, not a number, so it is loaded the same way in big endian data.
        code = load_le16(bytes + 4);
        switch (vr_length_class(code)) {
        case 2:
            length = load16(bytes + 6, big);
            break;
        case 4:
            // The long form has two reserved bytes after the VR and a 32-bit length at offset 8,
            // making 12 bytes in all.
            if (range.left < 12)
                return false;
            length = load32(bytes + 8, big);
            headerSize = 12;
            break;
        default:
            throw_error(errc::invalid_vr);
        }
    } else {
        length = load32(bytes + 4, big);
        code = delimiter ? vr::UL : resolve_implicit_vr(tag, implicit_vr(tag), length, context);
    }
    // Must come before the captures below, which expect the position to be at the value.
    range.advance(headerSize);

    // Reset for each header, so the flag describes only the element just read.
    context.implicitSequence = false;
    if (length == kUndefinedLength && tag != kPixelDataTag) {
        if (code == vr::OB) {
            code = vr::SQ;
        } else if (code == vr::UN) {
            // A private sequence of unknown VR: its items are implicit VR
            // little endian (PS3.5 6.2.2).
            code = vr::SQ;
            context.implicitSequence = true;
        }
    }
    context.tag = tag;
    context.vr = code;
    // Derived after the VR has been corrected above, so an undefined-length OB outside pixel data
    // is treated as items.
    context.storageKind = value_storage_kind(tag, code);
    context.length = length;

    // Once a transfer syntax has been found, later elements with this tag do not replace it.
    if (code == vr::UI && tag == kTransferSyntaxUidTag && !context.namedTransferSyntax)
        CaptureTransferSyntax(range, context);
    if (code == vr::CS && tag == kSpecificCharacterSetTag)
        CaptureCharacterSet(range, context);
    if (tag == 0x00280103 || tag == 0x00283002)
        CaptureContextValue(range, context);
    return true;
}

void skip_value(byte_range& range, read_context& context)
{
    switch (context.storageKind) {
    case value_type::items:
        if (context.length == kUndefinedLength)
            skip_undefined_sequence(range, context);
        else
            Skip(range, context.length);
        return;
    case value_type::fragments:
        skip_pixel_data(range, context);
        return;
    default:
        // Only items and fragments have delimiters to search for; any other value of undefined
        // length has no findable end.
        if (context.length == kUndefinedLength)
            throw_error(errc::invalid_message_encoding);
        Skip(range, context.length);
        return;
    }
}

void skip_undefined_sequence(byte_range& range, read_context& context, int depth)
{
    if (depth >= kMaxNestingDepth)
        throw_invalid_file();
    // Inside a UN sequence every element is implicit VR; the caller's
    // encoding comes back when the sequence ends.
    const transfer_syntax* outer = context.encoding;
    // Set before the first peek_tag, since the item tags themselves use the implicit encoding too.
    // A nested sequence without the flag keeps the encoding in force here.
    if (context.implicitSequence)
        context.encoding = &implicit_vr_little_endian();
    // A destructor does the restoring because the loop can leave by return or by exception.
    struct Restore {
        read_context& context;
        const transfer_syntax* encoding;
        ~Restore() { context.encoding = encoding; }
    } restore{context, outer};

    while (range.left >= 4) {
        const uint32_t tag = peek_tag(range, context);
        if (tag == kSequenceDelimitationTag) {
            read_length_after_tag(range, context);
            return;
        }
        if (tag != kItemTag)
            throw_invalid_file();
        const uint32_t length = read_length_after_tag(range, context);
        if (length == kUndefinedLength)
            SkipItemElements(range, context, depth);
        else
            Skip(range, length);
    }
    if (range.left != 0)
        throw_insufficient_size();
}

void skip_pixel_data(byte_range& range, read_context& context)
{
    if (context.length != kUndefinedLength) {
        Skip(range, context.length);
        return;
    }
    // Unlike the sequence loop, this one does not accept the end of the bytes: peek_tag throws
    // unless a tag follows the last fragment.
    for (;;) {
        const uint32_t tag = peek_tag(range, context);
        if (tag == kSequenceDelimitationTag) {
            read_length_after_tag(range, context);
            return;
        }
        if (tag != kItemTag)
            return;  // ends the pixel data without consuming the tag
        Skip(range, read_length_after_tag(range, context));
    }
}

}  // namespace ko::dicom
