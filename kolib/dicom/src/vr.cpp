/*
 * Answers three questions about a VR code by plain switch tables: how wide its length field is,
 * how long its text may be and which type stores its values. The functions share no state and
 * accept any code, with a fallback result for those they do not list.
 */
#include "kodicom/vr.h"

namespace ko::dicom {

// Gives the bytes of the length field in an explicit VR header, 4 or 2. Code 0 counts as 2, and 0
// marks an unknown code.
int vr_length_class(uint16_t code) noexcept
{
    switch (code) {
    case vr::OB: case vr::OD: case vr::OF: case vr::OL: case vr::OV: case vr::OW: case vr::SQ:
    case vr::SV: case vr::UC: case vr::UN: case vr::UR: case vr::UT: case vr::UV:
        return 4;
    case vr::AE: case vr::AS: case vr::AT: case vr::CS: case vr::DA: case vr::DS: case vr::DT:
    case vr::FD: case vr::FL: case vr::IS: case vr::LO: case vr::LT: case vr::PN: case vr::SH:
    case vr::SL: case vr::SS: case vr::ST: case vr::TM: case vr::UI: case vr::UL: case vr::US:
    case 0:
        return 2;
    default:
        return 0;
    }
}

// -1 means that this table sets no limit, which covers UT and binary VRs as well as unknown codes.
int32_t vr_max_length(uint16_t code) noexcept
{
    switch (code) {
    case vr::AE: return 16;
    case vr::AS: return 4;
    case vr::CS: return 16;
    case vr::DA: return 8;
    case vr::DS: return 16;
    case vr::DT: return 26;
    case vr::IS: return 12;
    case vr::LO: return 64;
    case vr::LT: return 10240;
    case vr::PN: return 1024;  // the whole value, not per component group
    case vr::SH: return 16;
    case vr::ST: return 1024;
    case vr::TM: return 14;
    case vr::UI: return 64;
    default: return -1;
    }
}

value_type value_storage_kind(uint32_t tag, uint16_t code) noexcept
{
    // Tested before the VR, so pixel data is held as fragments even under OW, which would
    // otherwise give uint16.
    if (tag == 0x7FE00008 || tag == 0x7FE00009 || tag == 0x7FE00010)
        return value_type::fragments;
    switch (code) {
    case vr::AE: case vr::AS: case vr::CS: case vr::DA: case vr::DS: case vr::DT: case vr::IS:
    case vr::LO: case vr::LT: case vr::PN: case vr::SH: case vr::ST: case vr::TM: case vr::UC:
    case vr::UI: case vr::UR: case vr::UT:
        return value_type::text;
    case vr::OB: case vr::UN: return value_type::uint8;
    case 0: return value_type::int8;
    case vr::US: case vr::OW: return value_type::uint16;
    case vr::SS: return value_type::int16;
    case vr::UL: case vr::OL: case vr::AT: return value_type::uint32;
    case vr::SL: return value_type::int32;
    case vr::UV: case vr::OV: return value_type::uint64;
    case vr::SV: return value_type::int64;
    case vr::FL: case vr::OF: return value_type::float32;
    case vr::FD: case vr::OD: return value_type::float64;
    case vr::SQ: return value_type::items;
    default: return value_type::none;
    }
}

}  // namespace ko::dicom
