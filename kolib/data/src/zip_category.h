// The "zip" error category: minizip's and zlib's result codes with their
// texts ("crc error", "bad zip file", ...).
#pragma once

#include <system_error>

namespace ko::zip {

const std::error_category& zip_category() noexcept;

// Raises the code as a system error of the category.
[[noreturn]] void throw_zip_error(int code);

inline constexpr int kBadZipFile = -103;
inline constexpr int kInvalidParameter = -102;
inline constexpr int kCrcError = -105;
inline constexpr int kDataError = -3;

}  // namespace ko::zip
