// The error categories of the DICOM code: DICOM error numbers and DIMSE
// status words. Errors raised with them are recorded with the DICOM (0x20000)
// and DIMSE status (0x20001) categories.
#pragma once

#include <string>
#include <system_error>

namespace ko::dicom {

class _dicom_errors : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
};

class _dimse_errors : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
};

const _dicom_errors& dicom_category() noexcept;
const _dimse_errors& dimse_category() noexcept;

// The texts of the three DICOM-side tables.
std::string dicom_error_text(int code);
std::string dimse_status_text(int code);
std::string association_error_text(int code);

}  // namespace ko::dicom
