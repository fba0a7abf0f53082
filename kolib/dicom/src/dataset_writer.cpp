/*
 * Encodes a dataset as a DICOM file, as the command or data set of a network message, or as
 * elements appended to a buffer. The same template code runs twice: a measuring pass counts bytes
 * and stores lengths and converted texts in the write_context, and a writing pass takes them back
 * in the same order and emits the bytes. Both passes must therefore see the same elements and
 * flags, and start from the same encoding and character set. For files, measure_dataset comes
 * first and write_dataset follows with the same context; the message functions that take a context
 * pair up likewise. Encoding and character set are context state that changes while datasets and
 * items are walked.
 */
#include "kodicom/dataset_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "kodicom/byte_swap.h"
#include "kodicom/deflate.h"
#include "kodicom/element_header.h"
#include "kodicom/errors.h"
#include "kodicom/gathered_file.h"

namespace ko::dicom {
namespace {

using Vu::Dicom::Dataset;
using Vu::Dicom::Element;
using Elements = std::span<const Dataset::ElementHandle>;

// The limit is even, so rounding an accepted odd length up cannot exceed it: 0xFFFFFFFD becomes
// 0xFFFFFFFE.
constexpr uint64_t kLargestLength = 0xFFFFFFFEull;  // 0xFFFFFFFF means undefined
constexpr std::string_view kUtf8Term = "ISO_IR 192";
constexpr uint32_t kBitsAllocatedTag = 0x00280100;

// True when strings go out byte for byte as they are stored: no set, ASCII (20127) or UTF-8
// (65001). Under any other set, Text has the values converted first.
bool PassesThrough(const charset* set) noexcept
{
    return !set || set->codePage == 20127 || set->codePage == 65001;
}

// URI characters written as they are; every other byte is escaped.
bool UriKept(uint8_t c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the terminating zero of its list, so without the test for 0 a NUL byte
    // would count as a kept character.
    return std::strchr("@#$&+,-./:=?_~", c) != nullptr && c != 0;
}

// Lengths are summed in 64 bits and narrowed here, so an oversized value throws instead of
// wrapping to a small 32-bit length.
uint32_t CheckedLength(uint64_t length)
{
    if (length > kLargestLength)
        throw_error(errc::invalid_field_length);
    return static_cast<uint32_t>(length);
}

// What (0008,0005) becomes in the output.
struct CharsetChoice {
    const charset* set;  // null: the character set stays as it was
    std::string_view term;
};

// Decides from the first value alone, with the spaces around it removed. No value, or a name that
// find_charset does not know, gives a null set and an empty term.
CharsetChoice ChooseCharset(const Element& element)
{
    const auto values = element.Value().span<std::string>();
    if (values.empty())
        return {nullptr, {}};
    std::string_view first = values[0];
    while (!first.empty() && first.back() == ' ')
        first.remove_suffix(1);
    while (!first.empty() && first.front() == ' ')
        first.remove_prefix(1);
    const charset* set;
    // An empty first value is meaningful: standing alone it selects plain ASCII, while further
    // values after it select ASCII with code extensions.
    if (first.empty())
        set = values.size() == 1 ? &ascii_charset() : &iso2022_ascii_charset();
    else
        set = find_charset(first);
    if (!set)
        return {nullptr, {}};
    // Sets with code extensions are not produced on output. They are replaced by UTF-8, as is a
    // set that has no term to declare, so the returned term matches the bytes that Text will
    // write.
    if (set->has_code_extensions() || !set->term)
        set = &utf8_charset();
    return {set, set->term};
}

// Text of the VRs whose bytes follow the character set, with a byte above ASCII.
bool HasNonAsciiText(Elements elements) noexcept
{
    // Looks at this level only. Sequence hands each item to Dataset, which repeats the check for
    // the item's own text.
    for (const auto& handle : elements) {
        const Element& element = *handle.Get();
        if (!vr_text_is_converted(element.Vr()))
            continue;
        // The cast to uint8_t below matters where char is signed: byte 0xC3 would be negative
        // there and fail the comparison with 0x80.
        for (const std::string& text : element.Value().span<std::string>())
            for (const char c : text)
                if (static_cast<uint8_t>(c) >= 0x80)
                    return true;
    }
    return false;
}

// Binary search, so the elements must be in ascending tag order. Returns null when the tag is
// absent; lower_bound then stops at the next larger tag, which is why the tag is compared again.
const Element* FindIn(Elements elements, uint32_t tag) noexcept
{
    const auto position = std::lower_bound(elements.begin(), elements.end(), tag,
                                           [](const Dataset::ElementHandle& e, uint32_t t) { return e->Tag() < t; });
    return position != elements.end() && (*position)->Tag() == tag ? position->Get() : nullptr;
}

// The plain form of an encoding for the elements inside items: pixel data
// there are native. Byte order and VR form stay.
const transfer_syntax* ItemEncoding(const transfer_syntax* encoding) noexcept
{
    // Without this switch, pixel data in an item of a compressed dataset, such as an icon, would
    // take the encapsulated branch of PixelData.
    if (!encoding->is_encapsulated())
        return encoding;
    return encoding->is_explicit_vr() ? &explicit_vr_little_endian() : &implicit_vr_little_endian();
}

// One pass over the dataset: measuring (Writing false) counts bytes and fills
// the context's lists; writing consumes them and fills the output.
template <bool Writing>
class Pass {
public:
    // The output is null for a measuring pass; the code that dereferences it runs only when
    // Writing is true.
    Pass(write_context& context, output_range* out) : m_context(context), m_out(out) {}

    // The elements of a dataset or an item, with its character-set rules.
    uint64_t Dataset(Elements elements);
    // The elements of one group with their computed group length in front.
    uint64_t Meta(Elements elements, uint32_t groupLengthTag = 0x00020000);
    // Does nothing while measuring, so shared code may call it without a guard.
    void Raw(const void* bytes, size_t count);

private:
    bool Explicit() const noexcept { return m_context.encoding->is_explicit_vr(); }
    bool Big() const noexcept { return m_context.encoding->bigEndian != 0; }
    bool Message() const noexcept { return (m_context.flags & write_context::kMessage) != 0; }

    uint64_t Element(const Vu::Dicom::Element& element);
    uint64_t SpecificCharacterSet(uint16_t code, std::string_view term, bool declare);
    uint64_t Header(uint32_t tag, uint16_t code, uint64_t length);
    uint64_t Sequence(const Vu::Dicom::Element& element);
    uint64_t PixelData(const Vu::Dicom::Element& element);
    uint64_t Text(const Vu::Dicom::Element& element);
    uint64_t Numbers(const Vu::Dicom::Element& element);

    // Returns the next length in the order the measuring pass pushed them. A push without a
    // matching take, or the reverse, would give every later element the wrong length.
    uint32_t TakeLength()
    {
        if (m_context.nextLength >= m_context.measuredLengths.size())
            throw_insufficient_size();
        return m_context.measuredLengths[m_context.nextLength++];
    }
    // Takes the unpadded length and adds one byte if it is odd, since DICOM values have even
    // length.
    void Pad(uint64_t length, uint8_t pad)
    {
        if (length & 1)
            Raw(&pad, 1);
    }
    void Word(uint16_t value)
    {
        uint8_t bytes[2];
        store16(bytes, value, Big());
        Raw(bytes, 2);
    }
    void DoubleWord(uint32_t value)
    {
        uint8_t bytes[4];
        store32(bytes, value, Big());
        Raw(bytes, 4);
    }
    // Items and delimiters carry no VR, even in explicit VR: two words of tag and a 32-bit length,
    // 8 bytes in total.
    void Delimiter(uint32_t tag, uint32_t length)
    {
        Word(static_cast<uint16_t>(tag >> 16));
        Word(static_cast<uint16_t>(tag));
        DoubleWord(length);
    }
    // A fragment's bytes into the output; a sink is told the view they lie
    // in and lets go of its pages itself.
    void Fragment(const fragment& bytes)
    {
        if (bytes.empty())
            return;
        // With a sink and a source file view, the bytes are passed on together with their view.
        // The remaining space is checked and reduced here because this path uses neither Raw nor
        // Room.
        if (m_out->gather && bytes.source()) {
            if (m_out->left < bytes.size())
                throw_insufficient_size();
            m_out->left -= bytes.size();
            m_out->gather->put_from(*bytes.source(), bytes.data(), bytes.size());
            return;
        }
        // Here the bytes go through Raw first; only after that may Written let go of the pages
        // they came from.
        Raw(bytes.data(), bytes.size());
        Written(bytes);
    }
    // A fragment's bytes were just written: the pages of its file that
    // they lie on need not stay resident for it (see written_from).
    void Written(const fragment& bytes)
    {
        if (!bytes.source() || bytes.empty())
            return;
        if (m_out->gather)
            m_out->gather->written_from(*bytes.source(), bytes.data(), bytes.size());
        else
            bytes.source()->release(bytes.data(), bytes.size());
    }
    // Space in the output for `count` bytes.
    uint8_t* Room(size_t count)
    {
        // The check comes before any change of position. The caller gets exactly this many bytes
        // and has to fill them itself, with a sink as well as with a plain buffer.
        if (m_out->left < count)
            throw_insufficient_size();
        if (m_out->gather) {
            m_out->left -= count;
            return m_out->gather->room(count);
        }
        uint8_t* at = m_out->position;
        m_out->position += count;
        m_out->left -= count;
        return at;
    }

    write_context& m_context;
    output_range* m_out;
    // Bits Allocated of the dataset or item being written: 0 when absent.
    uint16_t m_bitsAllocated = 0;
};

template <bool Writing>
void Pass<Writing>::Raw(const void* bytes, size_t count)
{
    if constexpr (Writing) {
        // An empty value may come with a null pointer, which memcpy must not be given even for a
        // count of zero.
        if (count == 0)
            return;
        if (m_out->gather) {
            if (m_out->left < count)
                throw_insufficient_size();
            m_out->left -= count;
            m_out->gather->put(bytes, count);
            return;
        }
        std::memcpy(Room(count), bytes, count);
    }
}

// The group length stands before the elements it counts, so measuring pushes a placeholder first
// and fills it in once they are summed. The elements push their own lengths after it, which is the
// order the writing pass needs.
template <bool Writing>
uint64_t Pass<Writing>::Meta(Elements elements, uint32_t groupLengthTag)
{
    uint64_t size = 0;
    if constexpr (Writing) {
        // (gggg,0000) UL: the size of the group after it, measured before.
        const uint32_t length = TakeLength();
        Header(groupLengthTag, vr::UL, 4);
        DoubleWord(length);
    } else {
        m_context.measuredLengths.push_back(0);
    }
    // An index is kept, not a reference, because measuring the elements can make the vector
    // reallocate.
    const size_t entry = m_context.measuredLengths.size() - 1;
    // A group length already in the dataset is left out, as the computed one replaces it.
    for (const auto& handle : elements)
        if (handle->Tag() != groupLengthTag)
            size += Element(*handle.Get());
    if constexpr (!Writing)
        m_context.measuredLengths[entry] = CheckedLength(size);
    // The added 12 bytes are the group length element itself: 8 of header and 4 of value in both
    // VR forms. Its own value does not include them.
    return size + 12;
}

// Writes the elements in tag order and settles which character set their text uses. It may leave a
// different set in the context when it returns; Sequence restores the outer one after each item,
// and other callers set it again before the next pass.
template <bool Writing>
uint64_t Pass<Writing>::Dataset(Elements elements)
{
    // The character set that the dataset's own (0008,0005) selects, and
    // whether UTF-8 must be declared for text the default repertoire lacks.
    const Vu::Dicom::Element* declared = FindIn(elements, kSpecificCharacterSetTag);
    if (declared && declared->Vr() != vr::CS)
        declared = nullptr;
    // An item without its own (0008,0005) starts with the set of the dataset around it.
    const charset* inForce = m_context.characterSet;
    if (declared)
        if (const CharsetChoice choice = ChooseCharset(*declared); choice.set)
            inForce = choice.set;
    // With no set or plain ASCII in force, a text holding the bytes C3 BC could not be declared
    // correctly, so the output declares UTF-8 and the bytes go out as stored. With another set in
    // force the text is converted to that set instead.
    const bool declareUtf8 = (!inForce || inForce->codePage == 20127) && HasNonAsciiText(elements);

    // Each item (an icon, say) describes its own pixel data.
    const uint16_t outerBits = m_bitsAllocated;
    // Reset so that an item without Bits Allocated does not take over the value of the outer
    // dataset.
    m_bitsAllocated = 0;
    if (const Vu::Dicom::Element* bits = FindIn(elements, kBitsAllocatedTag))
        if (const auto values = bits->Value().span<uint16_t>(); !values.empty())
            m_bitsAllocated = values[0];

    uint64_t size = 0;
    bool pending = declareUtf8 && !declared;
    for (const auto& handle : elements) {
        const Vu::Dicom::Element& element = *handle.Get();
        // The added declaration must keep the tag order, so it goes in front of the first element
        // with a larger tag.
        if (pending && element.Tag() > kSpecificCharacterSetTag) {
            size += SpecificCharacterSet(vr::CS, kUtf8Term, true);
            pending = false;
        }
        // Compared by address, so only the element accepted above as a CS declaration is replaced.
        if (&element == declared) {
            const CharsetChoice choice = ChooseCharset(element);
            const bool plainAscii = choice.set && choice.set->codePage == 20127 && !choice.set->has_code_extensions();
            // UTF-8 takes precedence when it is needed. Otherwise the chosen term is written,
            // except that a message leaves out a declaration of plain ASCII, which is the default
            // anyway.
            if (declareUtf8)
                size += SpecificCharacterSet(vr::CS, kUtf8Term, true);
            else if (!(Message() && plainAscii))
                size += SpecificCharacterSet(vr::CS, choice.term, choice.set != nullptr);
            // Takes effect for the elements that follow, which is why it happens at this place in
            // the loop. When UTF-8 was declared, SpecificCharacterSet has already switched the
            // context.
            if (!declareUtf8 && choice.set)
                m_context.characterSet = choice.set;
            continue;
        }
        size += Element(element);
    }
    // Reached with the declaration still pending when no element has a larger tag.
    if (pending)
        size += SpecificCharacterSet(vr::CS, kUtf8Term, true);
    // The outer dataset may still have its own pixel data to write after the sequence that held
    // this item.
    m_bitsAllocated = outerBits;
    return size;
}

// Switches the context to UTF-8 in both passes, so Text measures and writes under the same set.
// For the 10 characters of "ISO_IR 192" the size is 8 + 10 = 18 with no padding.
template <bool Writing>
uint64_t Pass<Writing>::SpecificCharacterSet(uint16_t code, std::string_view term, bool declare)
{
    if (declare && term == kUtf8Term)
        m_context.characterSet = &utf8_charset();
    const uint64_t size = Header(kSpecificCharacterSetTag, code, term.size());
    Raw(term.data(), term.size());
    if constexpr (Writing)
        Pad(term.size(), ' ');
    return size + term.size() + (term.size() & 1);
}

// Checks and writes the header only and returns its size: 8 bytes in implicit VR and for short
// explicit forms, 12 for explicit VRs with a 32-bit length. The length may be odd; the even one is
// written, and the caller adds the pad byte.
template <bool Writing>
uint64_t Pass<Writing>::Header(uint32_t tag, uint16_t code, uint64_t length)
{
    // The undefined length is itself odd and must not be rounded up, or it would no longer be
    // recognised.
    const uint64_t padded = length == kUndefinedLength ? length : length + (length & 1);
    size_t size = 8;
    int form = 4;
    if (Explicit()) {
        form = vr_length_class(code);
        if (form == 0)
            throw_error(errc::invalid_vr);
        // The padded length is what counts in a 16-bit field: 65534 bytes fit, but 65535 would be
        // padded to 65536 and are refused.
        if (form == 2 && padded > 0xFFFF)
            throw_error(errc::invalid_field_length);
        if (form == 4)
            size = 12;
    }
    if (padded != kUndefinedLength)
        CheckedLength(padded);
    if constexpr (Writing) {
        Word(static_cast<uint16_t>(tag >> 16));
        Word(static_cast<uint16_t>(tag));
        if (Explicit()) {
            // The first letter of the VR is in the low byte. Writing single bytes keeps the
            // letters in order in big endian too, where Word would swap them.
            uint8_t letters[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
            Raw(letters, 2);
            if (form == 2) {
                Word(static_cast<uint16_t>(padded));
            } else {
                // The long form has two reserved zero bytes between the VR and its 32-bit length.
                Raw("\0\0", 2);
                DoubleWord(static_cast<uint32_t>(padded));
            }
        } else {
            DoubleWord(static_cast<uint32_t>(padded));
        }
    }
    return size;
}

// The way the value is stored decides the path, not the VR. An element without a value is a header
// of length zero.
template <bool Writing>
uint64_t Pass<Writing>::Element(const Vu::Dicom::Element& element)
{
    switch (element.Value().type()) {
    case value_type::items:
        return Sequence(element);
    case value_type::fragments:
        return PixelData(element);
    case value_type::text:
        return Text(element);
    case value_type::none:
        return Header(element.Tag(), element.Vr(), 0);
    default:
        return Numbers(element);
    }
}

template <bool Writing>
uint64_t Pass<Writing>::Numbers(const Vu::Dicom::Element& element)
{
    const element_value& value = element.Value();
    const unsigned width = element_value::number_width(value.type());
    const uint8_t* data = nullptr;
    size_t length = 0;
    // An empty value is valid and leaves a null pointer and length 0; a filled one whose bytes
    // cannot be obtained at this width is an error.
    if (!value.empty() && !value.number_bytes(width, data, length))
        throw bad_value_access();
    const uint64_t size = Header(element.Tag(), element.Vr(), length);
    if constexpr (Writing) {
        // A tag held as one 32-bit number cannot be copied or swapped whole. 0x00080005 has to
        // become 08 00 05 00 in little endian, while a plain copy of a little endian number would
        // give 05 00 08 00.
        if (element.Vr() == vr::AT && width == 4) {
            // Two words per tag, group first.
            for (const uint32_t tag : value.span<uint32_t>()) {
                Word(static_cast<uint16_t>(tag >> 16));
                Word(static_cast<uint16_t>(tag));
            }
        } else if (Big() && width > 1) {
            copy_swapped(Room(length), data, length, width);
        } else {
            Raw(data, length);
        }
        Pad(length, 0);
    }
    return size + length + (length & 1);
}

// Measuring stores the unpadded length, plus the finished bytes if the text is converted. Writing
// produces the same bytes again, or fetches the converted ones, and pads at the end.
template <bool Writing>
uint64_t Pass<Writing>::Text(const Vu::Dicom::Element& element)
{
    const uint16_t code = element.Vr();
    const auto values = element.Value().span<std::string>();
    const bool convert = vr_text_is_converted(code) && !PassesThrough(m_context.characterSet);
    // UIDs are filled up with a zero byte, other text with a space.
    const uint8_t pad = code == vr::UI ? 0 : ' ';

    if constexpr (!Writing) {
        uint64_t length = 0;
        // UR values are escaped and not converted. For "a b" the count is 1 + 3 + 1 = 5, written
        // as a%20b and padded to 6.
        if (code == vr::UR) {
            for (size_t i = 0; i < values.size(); ++i) {
                if (i)
                    length += 3;  // the backslash between values, escaped
                for (const char c : values[i])
                    length += UriKept(static_cast<uint8_t>(c)) ? 1 : 3;
            }
        } else if (convert) {
            // One entry per converted element, even if it has no values, because the writing pass
            // takes one entry for each. The text is kept so that it need not be converted a second
            // time.
            m_context.convertedTexts.emplace_back();
            for (size_t i = 0; i < values.size(); ++i) {
                if (i)
                    m_context.convertedTexts.back() += '\\';
                append_converted_text(values[i].data(), values[i].size(), m_context,
                                      std::numeric_limits<uint32_t>::max());
            }
            length = m_context.convertedTexts.back().size();
        } else {
            for (const std::string& text : values)
                length += text.size();
            // Counts the backslashes between values: "A" and "BC" give 1 + 2 + 1 = 4. Without the
            // test, an empty list would wrap around to a huge number.
            if (!values.empty())
                length += values.size() - 1;
        }
        const uint64_t size = Header(element.Tag(), code, length);
        // The length is stored before rounding, since the writing pass needs to know whether it
        // was odd to add the pad byte.
        m_context.measuredLengths.push_back(CheckedLength(length));
        return size + length + (length & 1);
    } else {
        const uint32_t length = TakeLength();
        const uint64_t size = Header(element.Tag(), code, length);
        if (code == vr::UR) {
            static constexpr char kHex[] = "0123456789abcdef";
            uint8_t* at = Room(length);
            uint8_t* const end = at + length;
            // Every write is checked against the measured end, so a value that grew between the
            // passes throws instead of running past its space. A value that shrank is caught after
            // the loop.
            auto put = [&](uint8_t c) {
                if (UriKept(c)) {
                    if (at == end)
                        throw_insufficient_size();
                    *at++ = c;
                } else {
                    if (end - at < 3)
                        throw_insufficient_size();
                    *at++ = '%';
                    *at++ = static_cast<uint8_t>(kHex[c >> 4]);
                    *at++ = static_cast<uint8_t>(kHex[c & 15]);
                }
            };
            for (size_t i = 0; i < values.size(); ++i) {
                if (i)
                    put('\\');
                for (const char c : values[i])
                    put(static_cast<uint8_t>(c));
            }
            if (at != end)
                throw_insufficient_size();
        } else if (convert) {
            if (m_context.nextText >= m_context.convertedTexts.size())
                throw_insufficient_size();
            const std::string& text = m_context.convertedTexts[m_context.nextText++];
            // The header already carries the measured length, so a text of another size would
            // shift all that follows.
            if (text.size() != length)
                throw_insufficient_size();
            Raw(text.data(), text.size());
        } else {
            for (size_t i = 0; i < values.size(); ++i) {
                if (i)
                    Raw("\\", 1);
                Raw(values[i].data(), values[i].size());
            }
        }
        Pad(length, pad);
        return size + length + (length & 1);
    }
}

// The sequence and each item have a length in front of their content. Measuring pushes a
// placeholder for each before going deeper, so the list has outer lengths ahead of inner ones,
// just as writing needs them.
template <bool Writing>
uint64_t Pass<Writing>::Sequence(const Vu::Dicom::Element& element)
{
    const auto items = element.Value().span<item_slot>();
    const transfer_syntax* outer = m_context.encoding;
    const charset* outerSet = m_context.characterSet;
    uint64_t total = 0;
    size_t entry = 0;
    // In implicit VR only the dictionary tells a reader that an element is a
    // sequence. One it does not know as such (a private sequence) gets the
    // undefined length and a delimiter, so that readers find its items as
    // they were read, instead of a block of unknown bytes.
    const bool delimitAll = (m_context.flags & (write_context::kDelimitSequences | write_context::kMessage)) != 0;
    const bool delimited = delimitAll || (!Explicit() && implicit_vr(element.Tag()) != vr::SQ);
    if constexpr (Writing) {
        const uint32_t length = TakeLength();
        // In explicit VR a value made of items is written as SQ whatever VR the element carries.
        // In implicit VR the code is not written.
        const uint16_t code = Explicit() ? vr::SQ : element.Vr();
        Header(element.Tag(), code, delimited ? kUndefinedLength : length);
    } else {
        entry = m_context.measuredLengths.size();
        m_context.measuredLengths.push_back(0);
    }
    for (const item_slot& item : items) {
        size_t itemEntry = 0;
        if constexpr (Writing) {
            // The length is taken even when the item is written with undefined length, to stay in
            // step with the list.
            const uint32_t itemLength = TakeLength();
            Delimiter(kItemTag, delimitAll ? kUndefinedLength : itemLength);
        } else {
            itemEntry = m_context.measuredLengths.size();
            m_context.measuredLengths.push_back(0);
        }
        m_context.encoding = ItemEncoding(outer);
        // An empty slot becomes an item of length zero, so the number of items is kept.
        const uint64_t length = item.Get() ? Dataset(item->Elements()) : 0;
        m_context.encoding = outer;
        // A character set declared inside one item must not reach the next item or the elements
        // after the sequence.
        m_context.characterSet = outerSet;
        if constexpr (!Writing)
            m_context.measuredLengths[itemEntry] = CheckedLength(length);
        total += 8 + length;
        if (delimitAll) {
            if constexpr (Writing)
                Delimiter(kItemDelimitationTag, 0);
            total += 8;
        }
    }
    // A delimited sequence records 0 because its header holds the undefined length; the entry has
    // to exist all the same, as the writing pass takes it.
    if constexpr (!Writing)
        m_context.measuredLengths[entry] = delimited ? 0 : CheckedLength(total);
    // The same size that Header returns for the code used above. In explicit VR, one item of 20
    // bytes gives 12 + 8 + 20 = 40 bytes, or 56 with delimiters for both the item and the
    // sequence.
    const uint64_t header = Explicit() ? 12 : 8;
    if (delimited) {
        if constexpr (Writing)
            Delimiter(kSequenceDelimitationTag, 0);
        return header + total + 8;
    }
    return header + total;
}

template <bool Writing>
uint64_t Pass<Writing>::PixelData(const Vu::Dicom::Element& element)
{
    const auto fragments = element.Value().span<fragment>();
    // This branch neither stores nor takes a measured length, as the undefined length and the
    // fragments' own sizes are enough.
    if (m_context.encoding->is_encapsulated()) {
        // Encapsulated: OB, undefined length, an empty offset table, one item
        // per fragment (padded to even), the sequence delimiter.
        const uint64_t header = Header(element.Tag(), vr::OB, kUndefinedLength);
        // The two eights are the empty offset table and the final delimiter. In explicit VR, one
        // fragment of 5 bytes gives 12 + 8 + 8 + 8 + 6 = 42.
        uint64_t size = header + 8 + 8;
        if constexpr (Writing)
            Delimiter(kItemTag, 0);
        for (const fragment& bytes : fragments) {
            const uint64_t even = bytes.size() + (bytes.size() & 1);
            // Must come before the cast to 32 bits below, which would silently cut off a larger
            // size.
            CheckedLength(even);
            if constexpr (Writing) {
                Delimiter(kItemTag, static_cast<uint32_t>(even));
                Fragment(bytes);
                Pad(bytes.size(), 0);
            }
            size += 8 + even;
        }
        if constexpr (Writing)
            Delimiter(kSequenceDelimitationTag, 0);
        return size;
    }

    // Samples wider than a byte are words: a reader that trusts OB would take
    // them as bytes and, in big endian, leave them unswapped.
    uint16_t code = element.Vr();
    if (code == vr::OB && m_bitsAllocated > 8)
        code = vr::OW;
    uint64_t length = 0;
    if constexpr (Writing) {
        length = TakeLength();
    } else {
        for (const fragment& bytes : fragments)
            length += bytes.size();
        m_context.measuredLengths.push_back(CheckedLength(length));
    }
    const uint64_t header = Header(element.Tag(), code, length);
    if constexpr (Writing) {
        if (Big()) {
            const unsigned width = vr_pixel_width(code);
            // The fragments are joined in one block and swapped afterwards, because a sample may
            // begin in one fragment and end in the next.
            uint8_t* at = Room(length);
            for (const fragment& bytes : fragments) {
                if (bytes.empty())
                    continue;  // an empty piece may have no storage at all
                std::memcpy(at, bytes.data(), bytes.size());
                Written(bytes);
                at += bytes.size();
            }
            swap_each(at - length, length, width);
        } else {
            uint64_t placed = 0;
            for (const fragment& bytes : fragments) {
                // Checked before the fragment goes out, so no more bytes are written than the
                // header announced; fewer are refused after the loop.
                placed += bytes.size();
                if (placed > length)
                    throw_insufficient_size();
                Fragment(bytes);
            }
            if (placed != length)
                throw_insufficient_size();
        }
        Pad(length, 0);
    }
    return header + length + (length & 1);
}

// The body: every element but the group 0002 range. Groups 0000 and 0001
// come before the meta group in tag order but are no file meta information;
// files from other writers hold them (private sequences in group 0001), and
// they are written back as read, ahead of the rest of the body.
class Body {
public:
    explicit Body(const Dataset& dataset)
    {
        const Elements all = dataset.Elements();
        const Elements meta = dataset.GetGroup(0x0002);
        // The subtraction relies on GetGroup returning a view into the same array as Elements, so
        // that it gives the number of elements ahead of the meta group.
        const auto before = static_cast<size_t>(meta.data() - all.data());
        const Elements after = all.subspan(before + meta.size());
        // With nothing ahead of the meta group, the body is one unbroken run and can be viewed in
        // place without copying handles.
        if (before == 0) {
            m_elements = after;
            return;
        }
        m_joined.reserve(before + after.size());
        m_joined.insert(m_joined.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(before));
        m_joined.insert(m_joined.end(), after.begin(), after.end());
        m_elements = m_joined;
    }
    Elements Get() const noexcept { return m_elements; }

private:
    std::vector<Dataset::ElementHandle> m_joined;
    // Points into the dataset or into m_joined, so the Body object and the dataset must both
    // outlive any span got from it. The functions below keep it in a local variable for that
    // reason.
    Elements m_elements;
};

// A dataset that names no transfer syntax is written as explicit VR little endian.
const transfer_syntax& BodyEncoding(const Dataset& dataset) noexcept
{
    const transfer_syntax* syntax = dataset.GetTransferSyntax();
    return syntax ? *syntax : explicit_vr_little_endian();
}

}  // namespace

// Returns the exact file size and leaves in the context what write_dataset needs: the lengths, the
// converted texts and, for a deflated syntax, the finished compressed body.
uint64_t measure_dataset(const Dataset& dataset, write_context& context)
{
    context.measuredLengths.clear();
    context.convertedTexts.clear();
    context.deflatedBody.clear();
    context.nextLength = context.nextText = 0;
    Pass<false> pass(context, nullptr);

    // The 128 bytes of preamble and the 4 of "DICM", present even if the dataset is empty.
    uint64_t size = 132;
    const Elements meta = dataset.GetGroup(0x0002);
    if (!meta.empty()) {
        // The meta group is explicit VR little endian in any file; the transfer syntax applies to
        // the body alone.
        context.encoding = &explicit_vr_little_endian();
        context.characterSet = &ascii_charset();
        size += pass.Meta(meta);
    }
    const Body bodyElements(dataset);
    const Elements body = bodyElements.Get();
    if (body.empty())
        return size;
    const transfer_syntax& syntax = BodyEncoding(dataset);
    if (!syntax.deflated) {
        context.encoding = &syntax;
        context.characterSet = &ascii_charset();
        return size + pass.Dataset(body);
    }

    // Deflated: the body is encoded as explicit VR little endian with a
    // context of its own, then compressed; the writing pass copies it.
    write_context inner;
    // A separate context keeps the lengths of the plain body out of the outer lists, from which
    // write_dataset takes only those of the meta group.
    inner.encoding = &syntax;
    inner.characterSet = &ascii_charset();
    Pass<false> measuring(inner, nullptr);
    const uint64_t plain = measuring.Dataset(body);
    if (plain > std::numeric_limits<uint32_t>::max())
        throw_error(errc::invalid_field_length);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[plain]);
    output_range out{bytes.get(), static_cast<size_t>(plain)};
    // The measuring pass may have ended under a set declared in the body; writing has to begin
    // under ASCII again to make the same choices.
    inner.encoding = &syntax;
    inner.characterSet = &ascii_charset();
    Pass<true> writing(inner, &out);
    writing.Dataset(body);
    // The compressed size is known only once the body is compressed, so this is done while
    // measuring and the result kept for writing.
    context.deflatedBody = deflate_raw(bytes.get(), static_cast<size_t>(plain));
    return size + context.deflatedBody.size();
}

// Encodes group 0000 in implicit VR little endian, led by its computed group length. With no
// command elements the result is still that one element of 12 bytes.
std::vector<uint8_t> encode_message_command(const Dataset& dataset)
{
    write_context context;
    context.flags = write_context::kMessage;
    context.encoding = &implicit_vr_little_endian();
    context.characterSet = &ascii_charset();
    const Elements command = dataset.GetGroup(0x0000);
    Pass<false> measuring(context, nullptr);
    const uint64_t size = measuring.Meta(command, 0x00000000);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    output_range out{bytes.data(), bytes.size()};
    // Only the list positions go back to the start. Meta leaves encoding and character set as they
    // were, because Sequence restores both.
    context.nextLength = context.nextText = 0;
    Pass<true> writing(context, &out);
    writing.Meta(command, 0x00000000);
    return bytes;
}

// Prepares the context for write_message_data_set and returns the size before any compression. It
// sets the message flag, so sequences and items are delimited, and counts neither preamble nor
// meta group.
uint64_t measure_message_data_set(const Dataset& dataset, const transfer_syntax& syntax, write_context& context)
{
    context.flags = write_context::kMessage;
    context.encoding = &syntax;
    context.characterSet = &ascii_charset();
    context.measuredLengths.clear();
    context.convertedTexts.clear();
    context.nextLength = context.nextText = 0;
    // Above the meta group: the command group travels on its own.
    const Elements body = dataset.Elements().subspan(dataset.LowerBound(0x00030000));
    Pass<false> measuring(context, nullptr);
    const uint64_t size = measuring.Dataset(body);
    if (size > std::numeric_limits<uint32_t>::max())
        throw_error(errc::invalid_field_length);
    return size;
}

// Needs the size and the context from measure_message_data_set for the same dataset and syntax.
// The message flag is taken over from that call and not set here.
void write_message_data_set(output_sink& sink, uint64_t size, const Dataset& dataset, const transfer_syntax& syntax,
                            write_context& context)
{
    const Elements body = dataset.Elements().subspan(dataset.LowerBound(0x00030000));
    // There is no buffer, so the position is null; with a sink set, Raw, Room and Fragment all go
    // to the sink, and the size only limits how much they may emit.
    output_range out{nullptr, static_cast<size_t>(size), &sink};
    context.nextLength = context.nextText = 0;
    context.encoding = &syntax;
    context.characterSet = &ascii_charset();
    Pass<true> writing(context, &out);
    writing.Dataset(body);
}

std::vector<uint8_t> encode_message_data_set(const Dataset& dataset, const transfer_syntax& syntax)
{
    write_context context;
    const uint64_t size = measure_message_data_set(dataset, syntax, context);
    const Elements body = dataset.Elements().subspan(dataset.LowerBound(0x00030000));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    output_range out{bytes.data(), bytes.size()};
    context.nextLength = context.nextText = 0;
    context.encoding = &syntax;
    context.characterSet = &ascii_charset();
    Pass<true> writing(context, &out);
    writing.Dataset(body);
    // Compression works on the complete plain encoding, so the returned vector does not have the
    // measured size.
    if (syntax.deflated)
        return deflate_raw(bytes.data(), bytes.size());
    return bytes;
}

// Run measure_dataset first with the same dataset and context. The range is passed by value, so
// the caller's own position and remaining space do not move.
void write_dataset(output_range span, const Dataset& dataset, write_context& context)
{
    context.nextLength = context.nextText = 0;
    Pass<true> pass(context, &span);
    static const uint8_t preamble[128] = {};
    pass.Raw(preamble, sizeof preamble);
    pass.Raw("DICM", 4);

    const Elements meta = dataset.GetGroup(0x0002);
    if (!meta.empty()) {
        context.encoding = &explicit_vr_little_endian();
        context.characterSet = &ascii_charset();
        pass.Meta(meta);
    }
    const Body bodyElements(dataset);
    const Elements body = bodyElements.Get();
    if (body.empty())
        return;
    const transfer_syntax& syntax = BodyEncoding(dataset);
    if (syntax.deflated) {
        // The body was encoded and compressed while measuring and is only copied here.
        pass.Raw(context.deflatedBody.data(), context.deflatedBody.size());
        return;
    }
    context.encoding = &syntax;
    context.characterSet = &ascii_charset();
    pass.Dataset(body);
}

namespace {

// Measures, then writes into the end of the block.
template <class Encode>
void AppendEncoded(std::vector<uint8_t>& out, write_context& context, Encode encode)
{
    // Saved because measuring can change the character set, and writing must start from what the
    // caller had set. After the call the context keeps the set that the written elements left in
    // force.
    const transfer_syntax* encoding = context.encoding;
    const charset* set = context.characterSet;
    context.measuredLengths.clear();
    context.convertedTexts.clear();
    context.nextLength = context.nextText = 0;
    Pass<false> measuring(context, nullptr);
    const uint64_t size = encode(measuring);
    context.encoding = encoding;
    context.characterSet = set;
    const size_t start = out.size();
    // Happens after measuring, so an error found there leaves the block untouched. The range below
    // points into the vector, which must not grow again until writing is done.
    out.resize(start + static_cast<size_t>(size));
    output_range range{out.data() + start, static_cast<size_t>(size)};
    Pass<true> writing(context, &range);
    encode(writing);
    // Bytes left over mean the two passes disagreed and the block ends in unwritten zeros.
    if (range.left != 0)
        throw_insufficient_size();
}

}  // namespace

void append_elements(std::vector<uint8_t>& out, std::span<const Dataset::ElementHandle> elements,
                     write_context& context)
{
    if (elements.empty())
        return;
    // The lambda is generic because it is called with two different types, the measuring and the
    // writing pass.
    AppendEncoded(out, context, [&](auto& pass) { return pass.Dataset(elements); });
}

// Uses the encoding the caller put in the context. Unlike append_elements it has no early return:
// an empty list still adds a group length of zero.
void append_meta(std::vector<uint8_t>& out, std::span<const Dataset::ElementHandle> elements,
                 write_context& context)
{
    AppendEncoded(out, context, [&](auto& pass) { return pass.Meta(elements); });
}

}  // namespace ko::dicom
