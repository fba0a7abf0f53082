// Helpers of the Part 10 reader and writer tests: encoded elements built byte
// by byte, and reading them back into datasets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kodicom/dataset.h"
#include "kodicom/dataset_reader.h"
#include "kodicom/dataset_writer.h"
#include "kodicom/vr.h"

namespace part10_test {

// An encoded stream, little-endian unless told otherwise.
struct Bytes {
    std::string data;
    // Applies to tags, lengths and item markers, which all go through U16. Element values are
    // appended as given, so a big-endian value must be spelled out by the caller. Set it before
    // the first append.
    bool big = false;

    Bytes& Raw(std::string_view bytes)
    {
        data += bytes;
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        if (big)
            data += {static_cast<char>(v >> 8), static_cast<char>(v)};
        else
            data += {static_cast<char>(v), static_cast<char>(v >> 8)};
        return *this;
    }
    Bytes& U32(uint32_t v)
    {
        // This orders the halves and U16 the bytes in each: 0x01020304 becomes 04 03 02 01, or 01
        // 02 03 04 when big.
        return big ? U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v))
                   : U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
    }
    // The group comes first in either byte order: 0x7FE00010 becomes E0 7F 10 00 in little-endian,
    // where U32 would give 10 00 E0 7F.
    Bytes& Tag(uint32_t tag) { return U16(static_cast<uint16_t>(tag >> 16)).U16(static_cast<uint16_t>(tag)); }
    // An explicit-VR element; the length form follows the VR.
    Bytes& Ex(uint32_t tag, const char* vr, std::string_view value, uint32_t length = 0xFFFFFFF0)
    {
        // 0xFFFFFFF0 means the real size of the value. Any other length is written even if it
        // disagrees with the value, and 0xFFFFFFFF stays free for undefined length.
        const uint32_t n = length == 0xFFFFFFF0 ? static_cast<uint32_t>(value.size()) : length;
        Tag(tag).Raw(std::string_view(vr, 2));
        // The long form has two zero bytes before a 32-bit length; the short form keeps only the
        // low 16 bits.
        if (ko::dicom::vr_length_class(ko::dicom::vr_code(vr[0], vr[1])) == 4)
            U16(0).U32(n);
        else
            U16(static_cast<uint16_t>(n));
        return Raw(value);
    }
    // An implicit-VR element.
    Bytes& Im(uint32_t tag, std::string_view value, uint32_t length = 0xFFFFFFF0)
    {
        return Tag(tag).U32(length == 0xFFFFFFF0 ? static_cast<uint32_t>(value.size()) : length).Raw(value);
    }
    Bytes& Item(uint32_t length = 0xFFFFFFFF) { return Tag(0xFFFEE000).U32(length); }
    Bytes& ItemEnd() { return Tag(0xFFFEE00D).U32(0); }
    Bytes& SequenceEnd() { return Tag(0xFFFEE0DD).U32(0); }
};

// Preamble, "DICM" and a meta group naming the transfer syntax.
inline std::string Part10(std::string_view transferSyntax, std::string_view body)
{
    std::string uid(transferSyntax);
    if (uid.size() & 1)
        uid.push_back('\0');
    Bytes meta;
    // Has its own Bytes with big left false, so the meta group stays little-endian whatever the
    // body uses.
    meta.Ex(0x00020010, "UI", uid);
    return std::string(128, '\0') + "DICM" + meta.data + std::string(body);
}

inline Ko::Handle<Vu::Dicom::Dataset> Read(std::string_view bytes)
{
    return ko::dicom::read_dataset({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

inline std::string Write(const Vu::Dicom::Dataset& dataset)
{
    ko::dicom::write_context context;
    const uint64_t size = ko::dicom::measure_dataset(dataset, context);
    // The measured size must be known before writing. The 0x55 fill makes a byte that the writer
    // skips differ from a written zero.
    std::string out(size, '\x55');
    ko::dicom::write_dataset({reinterpret_cast<uint8_t*>(out.data()), out.size()}, dataset, context);
    return out;
}

inline const ko::dicom::element_value* ValueOf(const Ko::Handle<Vu::Dicom::Dataset>& dataset, uint32_t tag)
{
    // The result points into the element, so the dataset must outlive its use.
    const Vu::Dicom::Element* element = dataset->FindElement(tag);
    return element ? &element->Value() : nullptr;
}

inline std::string TextOf(const Ko::Handle<Vu::Dicom::Dataset>& dataset, uint32_t tag, size_t index = 0)
{
    const auto* value = ValueOf(dataset, tag);
    const std::string* text = value ? value->at<std::string>(index) : nullptr;
    return text ? *text : "<none>";
}

// The message of what the call raises; "" when it raises nothing.
template <class Call>
std::string Raised(Call&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace part10_test
