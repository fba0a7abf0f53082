// How the image operations report a caught failure: "Invalid image" (code 21)
// recorded with the caught error as its detail, and E_FAIL.
#pragma once

#include <exception>

#include "Ko/Error.h"

namespace Vu::Dicom {

HRESULT RecordImageFailure(std::exception_ptr failure) noexcept;

}  // namespace Vu::Dicom
