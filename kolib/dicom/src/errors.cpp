#include "kodicom/errors.h"

namespace ko::dicom {

void throw_error(errc code) { throw std::system_error(make_error_code(code)); }

void throw_error(int code) { throw std::system_error(code, dicom_category()); }

}  // namespace ko::dicom
