#include "kodicom/dataset_reader.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "kodicom/byte_swap.h"
#include "kodicom/deflate.h"
#include "kodicom/errors.h"
#include "kodicom/transfer_syntax.h"
#include "platform/codepage.h"

namespace ko::dicom {
namespace {

using Vu::Dicom::Dataset;
using Vu::Dicom::Element;

// A span of `length` bytes at the range's position, which moves past it.
byte_range TakeSpan(byte_range& range, uint32_t length)
{
    if (length > range.left)
        throw_invalid_file();
    byte_range inner{range.position, length};
    range.advance(length);
    return inner;
}

// Character sets whose bytes are kept as UTF-8 without conversion.
bool Plain(const charset* set) noexcept
{
    return !set || (set->codePage == 20127 && !set->has_code_extensions()) || set->codePage == 65001;
}

bool SplitsAtBackslash(uint16_t code) noexcept
{
    switch (code) {
    case vr::LT: case vr::ST: case vr::UT: case vr::UR:
        return false;
    default:
        return true;
    }
}

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// The position of the next value delimiter. Under ISO 2022 code extensions a
// 0x5C byte inside a two-byte set (after ESC $ B, ESC $ @ or ESC $ ( D) is
// half of a character, not a backslash; a delimiter returns G0 to ASCII.
size_t NextDelimiter(const char* text, size_t length, size_t from, bool escapes) noexcept
{
    if (!escapes) {
        const void* found = std::memchr(text + from, '\\', length - from);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - text) : length;
    }
    bool twoByte = false;
    for (size_t i = from; i < length; ++i) {
        const char c = text[i];
        if (c == '\x1B' && i + 1 < length) {
            if (text[i + 1] == '(')
                twoByte = false;
            else if (text[i + 1] == '$' && i + 2 < length && text[i + 2] != ')')
                twoByte = true;
        } else if (c == '\\' && !twoByte) {
            return i;
        }
    }
    return length;
}

// Values at least this long refer to the mapped file instead of being
// copied; shorter ones cost less to copy than to share.
constexpr size_t kReferencedValue = 4096;

class Reader {
public:
    explicit Reader(source_ref source) noexcept : m_source(std::move(source)) {}
    Ko::Handle<Dataset> Read(byte_range range);

private:
    void ReadElements(byte_range& range, read_context& context, Dataset& dataset, int depth);
    // Reads the value of the header just read into the context.
    void ReadValue(byte_range& range, read_context& context, Dataset& dataset, int depth);
    void ReadSequence(byte_range& range, read_context& context, Dataset& dataset, int depth);
    // Reads one item at an item tag; true when it consumed a sequence
    // delimiter too (an undefined-length item whose item delimiter is missing).
    bool ReadItem(byte_range& range, const read_context& context, Element*& sequence, Dataset& dataset, int depth);
    // The elements of an undefined-length item up to its delimiter; true when
    // the delimiter was the sequence's.
    bool ReadItemElements(byte_range& range, read_context& context, Dataset& item, int depth);
    void ReadPixelData(byte_range& range, read_context& context, Dataset& dataset);
    void StoreValue(byte_range& range, read_context& context, Dataset& dataset);

    static Ko::Handle<Dataset> NewDataset();
    static Element& SequenceOf(Element*& sequence, Dataset& dataset, const read_context& context);
    static void AddItem(Element& sequence, Ko::Handle<Dataset> item);

    // The fragment of pixel data bytes: shared with the mapped file when
    // the bytes lie in it and are long enough, else a copy.
    fragment Fragment(const byte_range& value) const
    {
        if (m_source && value.left >= kReferencedValue)
            return fragment(m_source, value.position, value.left);
        return fragment(value.position, value.position + value.left);
    }

    source_ref m_source;              // the mapped file the bytes lie in, or null
    std::u16string m_wide;            // reused by every conversion
    std::vector<uint8_t> m_inflated;  // the body of a deflated file
};

Ko::Handle<Dataset> Reader::NewDataset()
{
    Ko::Handle<Dataset> dataset = Dataset::Create();
    if (!dataset)
        throw std::bad_alloc();
    return dataset;
}

// Puts a new element in tag order, or appends to the present one. Elements
// arrive in ascending order, so the usual case is a push at the end.
void PutElement(Dataset& dataset, uint32_t tag, uint16_t code, element_value&& value)
{
    Element* present = dataset.FindElement(tag);
    if (present) {
        present->Value().append(value);
        return;
    }
    Ko::Handle<Element> element = Element::CreateWithValue(tag, code, std::move(value));
    if (!element)
        throw std::bad_alloc();
    dataset.Put(std::move(element));
}

Ko::Handle<Dataset> Reader::Read(byte_range range)
{
    Ko::Handle<Dataset> dataset = NewDataset();
    read_context context;

    if (range.left >= 132 && std::memcmp(range.position + 128, "DICM", 4) == 0)
        range.advance(132);

    // The meta group: explicit VR little endian, in ascending tag order.
    uint32_t last = 0;
    while (range.left > 0) {
        const uint32_t tag = peek_tag(range, context);
        if (tag > 0x0002FFFF || tag < last)
            break;
        if (!read_element_header(range, context))
            break;
        last = tag;
        ReadValue(range, context, *dataset.Get(), 0);
    }

    const transfer_syntax* syntax = context.namedTransferSyntax;
    const bool guessed = !syntax;
    if (guessed) {
        syntax = &explicit_vr_little_endian();
        if (range.left >= 6)
            syntax = vr_length_class(load_le16(range.position + 4)) != 0 ? &explicit_vr_little_endian()
                                                                          : &implicit_vr_little_endian();
    }
    context.encoding = syntax;
    context.characterSet = &ascii_charset();

    if (syntax->deflated && range.left > 0) {
        m_inflated = inflate_raw(range.position, range.left);
        range = byte_range{m_inflated.data(), m_inflated.size()};
        m_source.reset();  // the body's bytes are the inflated copy's now
    }
    ReadElements(range, context, *dataset.Get(), 0);

    if (guessed) {
        element_value uid(value_type::text);
        uid.append_text(syntax->uid);
        dataset->Take(kTransferSyntaxUidTag);
        PutElement(*dataset.Get(), kTransferSyntaxUidTag, vr::UI, std::move(uid));
    }
    return dataset;
}

void Reader::ReadElements(byte_range& range, read_context& context, Dataset& dataset, int depth)
{
    while (read_element_header(range, context))
        ReadValue(range, context, dataset, depth);
}

void Reader::ReadValue(byte_range& range, read_context& context, Dataset& dataset, int depth)
{
    switch (context.storageKind) {
    case value_type::items:
        ReadSequence(range, context, dataset, depth + 1);
        return;
    case value_type::fragments:
        ReadPixelData(range, context, dataset);
        return;
    default:
        if (context.length == kUndefinedLength)
            throw_error(errc::invalid_message_encoding);
        StoreValue(range, context, dataset);
        return;
    }
}

Element& Reader::SequenceOf(Element*& sequence, Dataset& dataset, const read_context& context)
{
    if (!sequence) {
        const size_t position = dataset.Require(context.tag, context.vr);
        sequence = &dataset.At(position);
    }
    return *sequence;
}

void Reader::AddItem(Element& sequence, Ko::Handle<Dataset> item)
{
    sequence.Value().append_item(std::move(item));
}

void Reader::ReadSequence(byte_range& range, read_context& context, Dataset& dataset, int depth)
{
    if (depth > kMaxNestingDepth)
        throw_invalid_file();
    // The element exists before its first item: a sequence without items is
    // still a present (Type 2) element, and must be written back as one.
    Element* sequence = nullptr;
    SequenceOf(sequence, dataset, context);
    if (context.length == 0)
        return;
    // Items of a UN sequence of undefined length are implicit VR little endian.
    read_context items = context;
    if (context.implicitSequence)
        items.encoding = &implicit_vr_little_endian();

    if (context.length != kUndefinedLength) {
        byte_range inner = TakeSpan(range, context.length);
        while (inner.left > 0) {
            if (peek_tag(inner, items) == kItemTag) {
                if (ReadItem(inner, items, sequence, dataset, depth))
                    break;
                continue;
            }
            // The rest is one item whose item header is missing.
            Ko::Handle<Dataset> item = NewDataset();
            read_context own = items;
            ReadElements(inner, own, *item.Get(), depth);
            AddItem(SequenceOf(sequence, dataset, context), std::move(item));
            break;
        }
        return;
    }

    while (range.left > 0) {
        const uint32_t tag = peek_tag(range, items);
        if (tag == kSequenceDelimitationTag) {
            read_length_after_tag(range, items);
            return;
        }
        if (tag == kItemTag) {
            if (ReadItem(range, items, sequence, dataset, depth))
                return;
            continue;
        }
        // An item without its header: its elements up to a delimiter.
        Ko::Handle<Dataset> item = NewDataset();
        read_context own = items;
        const bool ended = ReadItemElements(range, own, *item.Get(), depth);
        AddItem(SequenceOf(sequence, dataset, context), std::move(item));
        if (ended)
            return;
    }
}

bool Reader::ReadItem(byte_range& range, const read_context& context, Element*& sequence, Dataset& dataset, int depth)
{
    const uint32_t length = read_length_after_tag(range, context);
    Ko::Handle<Dataset> item = NewDataset();
    read_context own = context;
    bool endsSequence = false;
    if (length != kUndefinedLength) {
        byte_range inner = TakeSpan(range, length);
        ReadElements(inner, own, *item.Get(), depth);
    } else {
        endsSequence = ReadItemElements(range, own, *item.Get(), depth);
    }
    AddItem(SequenceOf(sequence, dataset, context), std::move(item));
    return endsSequence;
}

bool Reader::ReadItemElements(byte_range& range, read_context& context, Dataset& item, int depth)
{
    while (range.left > 0) {
        const uint32_t tag = peek_tag(range, context);
        if (tag == kItemDelimitationTag || tag == kSequenceDelimitationTag) {
            read_length_after_tag(range, context);
            return tag == kSequenceDelimitationTag;
        }
        if (tag == kItemTag) {
            if (range.left >= 8 && std::memcmp(range.position + 4, "UL", 2) == 0) {
                // A stray element written with explicit VR: passed over.
                const uint16_t length = load16(range.position + 6, context.big_endian());
                range.advance(8);
                TakeSpan(range, length);
                continue;
            }
            return false;  // the next item begins: this one lacks its delimiter
        }
        if (!read_element_header(range, context))
            throw_insufficient_size();
        ReadValue(range, context, item, depth);
    }
    return false;
}

void Reader::ReadPixelData(byte_range& range, read_context& context, Dataset& dataset)
{
    const uint32_t tag = context.tag;
    const uint16_t code = context.vr;
    if (context.length != kUndefinedLength) {
        byte_range value = TakeSpan(range, context.length);
        fragment bytes;
        if (context.big_endian()) {
            // Native pixel data is kept little-endian, as every other value.
            bytes = fragment(value.position, value.position + value.left);
            const unsigned width = vr_pixel_width(code);
            swap_each(bytes.own().data(), bytes.size(), width);
        } else {
            bytes = Fragment(value);
        }
        element_value stored(value_type::fragments);
        stored.append_fragment(std::move(bytes));
        PutElement(dataset, tag, code, std::move(stored));
        return;
    }

    element_value stored(value_type::fragments);
    bool first = true;
    for (;;) {
        const uint32_t next = peek_tag(range, context);
        if (next == kSequenceDelimitationTag) {
            read_length_after_tag(range, context);
            break;
        }
        if (next != kItemTag)
            break;  // ends the pixel data without consuming the tag
        const uint32_t length = read_length_after_tag(range, context);
        byte_range value = TakeSpan(range, length);
        if (!first && length > 0)
            stored.append_fragment(Fragment(value));
        first = false;
    }
    PutElement(dataset, tag, code, std::move(stored));
}

void Reader::StoreValue(byte_range& range, read_context& context, Dataset& dataset)
{
    const byte_range value = TakeSpan(range, context.length);
    if ((context.tag & 0xFFFF) == 0)
        return;  // group lengths are not kept

    uint16_t code = context.vr;
    value_type type = context.storageKind;
    if (const Element* present = dataset.FindElement(context.tag)) {
        code = present->Vr();  // the first occurrence fixes the VR
        type = present->Value().type();
    }
    if (type == value_type::items || type == value_type::fragments)
        throw_error(errc::invalid_message_encoding);
    element_value stored(type);
    decode_value(value.position, value.left, code, stored, context.characterSet, context.big_endian(), m_wide);
    PutElement(dataset, context.tag, code, std::move(stored));
}

void AppendConverted(const char* bytes, size_t length, const charset& set, element_value& value,
                     std::u16string& wide)
{
    wide = set.decode(std::string_view(bytes, length));
    value.append_text(qm::platform::Utf16ToUtf8(wide));
}

void DecodeText(const char* bytes, size_t length, const charset* set, uint16_t code, element_value& value,
                std::u16string& wide)
{
    if (length == 0)
        return;
    const char pad = code == vr::UI ? '\0' : ' ';
    if (bytes[length - 1] == pad)
        --length;
    if (code == vr::UR) {
        value.append_text(percent_decode(bytes, length));
        return;
    }
    const bool convert = vr_text_is_converted(code) && !Plain(set);
    if (!SplitsAtBackslash(code)) {
        if (convert)
            AppendConverted(bytes, length, *set, value, wide);
        else
            value.append_text(std::string_view(bytes, length));
        return;
    }
    if (length == 0)
        return;  // only the pad: no values
    const bool escapes = convert && set->has_code_extensions();
    size_t start = 0;
    for (;;) {
        const size_t end = NextDelimiter(bytes, length, start, escapes);
        if (convert)
            AppendConverted(bytes + start, end - start, *set, value, wide);
        else
            value.append_text(std::string_view(bytes + start, end - start));
        if (end == length)
            break;
        start = end + 1;
    }
}

}  // namespace

void decode_value(const uint8_t* bytes, size_t length, uint16_t code, element_value& value, const charset* set,
                  bool bigEndian, std::u16string& scratch)
{
    switch (value.type()) {
    case value_type::none:
    case value_type::items:
    case value_type::fragments:
        return;
    case value_type::text:
        DecodeText(reinterpret_cast<const char*>(bytes), length, set, code, value, scratch);
        return;
    case value_type::uint8:
    case value_type::int8:
        value.append_encoded(bytes, length);
        return;
    default:
        if (code == vr::AT && value.type() == value_type::uint32) {
            // Two words, group then element.
            auto& tags = value.values<uint32_t>();
            for (size_t i = 0; i + 4 <= length; i += 4)
                tags.push_back(static_cast<uint32_t>(load16(bytes + i, bigEndian)) << 16 |
                               load16(bytes + i + 2, bigEndian));
        } else {
            value.append_encoded(bytes, length, bigEndian);
        }
        return;
    }
}

std::string percent_decode(const char* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '%' && i + 2 < length) {
            out.push_back(static_cast<char>(HexDigit(text[i + 1]) << 4 | HexDigit(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

Ko::Handle<Vu::Dicom::Dataset> read_dataset(byte_range range, source_ref source)
{
    if (source && !source->guarded())
        source.reset();  // an unwatched view must not outlive the read
    Reader reader(std::move(source));
    return reader.Read(range);
}

}  // namespace ko::dicom
