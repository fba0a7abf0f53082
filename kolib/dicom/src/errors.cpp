/*
 * Each function turns one kind of failure into a standard exception, codes becoming
 * std::system_error, and none returns to its caller.
 */
#include "kodicom/errors.h"

#include <stdexcept>

namespace ko::dicom {

void throw_error(errc code) { throw std::system_error(make_error_code(code)); }

void throw_error(int code) { throw std::system_error(code, dicom_category()); }

void throw_invalid_file() { throw std::runtime_error("Invalid DICOM file."); }

void throw_insufficient_size() { throw std::out_of_range("Insufficient size"); }

}  // namespace ko::dicom
