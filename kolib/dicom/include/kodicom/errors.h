// The error codes of the DICOM layer and the exception that carries them.
#pragma once

#include <system_error>

#include "kocore/dicom_error_category.h"

namespace ko::dicom {

enum class errc : int {
    invalid_preamble = 1,
    internal_error = 2,
    invalid_vr = 3,
    invalid_tag = 4,
    invalid_field_length = 5,
    invalid_pdu = 6,
    invalid_pdv = 7,
    unexpected_pdu = 8,
    unknown_value = 9,
    unknown_transfer_syntax = 10,
    unsupported_sop_class = 11,
    unknown_called_ae_title = 12,
    unknown_calling_ae_title = 13,
    invalid_presentation = 14,
    presentation_rejected = 15,
    invalid_message_encoding = 16,
    invalid_message = 17,
    association_rejected = 18,
    aborted = 19,
    type_mismatch = 20,
    invalid_image = 21,
    invalid_image_encoding = 22,
    invalid_image_format = 23,
};

inline std::error_code make_error_code(errc code) noexcept
{
    return {static_cast<int>(code), dicom_category()};
}

// Raises a system error of the "dicom" category; its text is the code's message.
[[noreturn]] void throw_error(errc code);
[[noreturn]] void throw_error(int code);

// The two plain failures of reading and writing encoded datasets: a
// std::runtime_error "Invalid DICOM file." for bytes that are no dataset,
// a std::out_of_range "Insufficient size" for bytes or room that run out.
[[noreturn]] void throw_invalid_file();
[[noreturn]] void throw_insufficient_size();

}  // namespace ko::dicom

template <>
struct std::is_error_code_enum<ko::dicom::errc> : std::true_type {};
