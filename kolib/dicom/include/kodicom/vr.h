// Value representations: their 16-bit codes, the length field they take in
// explicit VR, their maximum value lengths and the value type they select.
#pragma once

#include <cstdint>

namespace ko::dicom {

// The two letters of a VR, the first in the low byte ("OB" is 0x424F): the
// two bytes in stream order read as a little-endian word.
constexpr uint16_t vr_code(char first, char second) noexcept
{
    return static_cast<uint16_t>(static_cast<uint8_t>(first) | static_cast<uint8_t>(second) << 8);
}

namespace vr {
constexpr uint16_t AE = vr_code('A', 'E'), AS = vr_code('A', 'S'), AT = vr_code('A', 'T');
constexpr uint16_t CS = vr_code('C', 'S'), DA = vr_code('D', 'A'), DS = vr_code('D', 'S');
constexpr uint16_t DT = vr_code('D', 'T'), FD = vr_code('F', 'D'), FL = vr_code('F', 'L');
constexpr uint16_t IS = vr_code('I', 'S'), LO = vr_code('L', 'O'), LT = vr_code('L', 'T');
constexpr uint16_t OB = vr_code('O', 'B'), OD = vr_code('O', 'D'), OF = vr_code('O', 'F');
constexpr uint16_t OL = vr_code('O', 'L'), OV = vr_code('O', 'V'), OW = vr_code('O', 'W');
constexpr uint16_t PN = vr_code('P', 'N'), SH = vr_code('S', 'H'), SL = vr_code('S', 'L');
constexpr uint16_t SQ = vr_code('S', 'Q'), SS = vr_code('S', 'S'), ST = vr_code('S', 'T');
constexpr uint16_t SV = vr_code('S', 'V'), TM = vr_code('T', 'M'), UC = vr_code('U', 'C');
constexpr uint16_t UI = vr_code('U', 'I'), UL = vr_code('U', 'L'), UN = vr_code('U', 'N');
constexpr uint16_t UR = vr_code('U', 'R'), US = vr_code('U', 'S'), UT = vr_code('U', 'T');
constexpr uint16_t UV = vr_code('U', 'V');
}  // namespace vr

// The VRs whose text follows the dataset's character set; all others are
// kept in the default repertoire.
constexpr bool vr_text_is_converted(uint16_t code) noexcept
{
    return code == vr::LO || code == vr::PN || code == vr::SH || code == vr::UC || code == vr::LT ||
           code == vr::ST || code == vr::UT;
}

// The byte width of one value of native (unencapsulated) pixel data of the
// VR: what Explicit VR Big Endian swaps; 1 for byte data.
constexpr unsigned vr_pixel_width(uint16_t code) noexcept
{
    return code == vr::OW ? 2 : code == vr::OF || code == vr::OL ? 4 : code == vr::OD ? 8 : 1;
}

// The length field of a VR in explicit VR: 4 (two reserved bytes and a
// 32-bit length), 2 (a 16-bit length; also the VR of two zero bytes) or 0 for
// a code that is no VR.
int vr_length_class(uint16_t vr) noexcept;

// The maximum value length of the text VRs with one; -1 (no limit) for the rest.
int32_t vr_max_length(uint16_t vr) noexcept;

// How an element's values are stored, from its tag and VR.
enum class value_type : uint32_t {
    none = 0,
    text = 1,
    uint8 = 2,
    int8 = 3,
    uint16 = 4,
    int16 = 5,
    uint32 = 6,
    int32 = 7,
    uint64 = 8,
    int64 = 9,
    float32 = 10,
    float64 = 11,
    items = 12,
    fragments = 13,
};

// (7FE0,0008), (7FE0,0009) and (7FE0,0010) hold fragments whatever their VR.
value_type value_storage_kind(uint32_t tag, uint16_t vr) noexcept;

}  // namespace ko::dicom
