/*
 * Supplies the error category that turns zlib's and minizip's numeric results into short texts,
 * and the function that raises them as std::system_error. Codes outside the table give "unknown
 * error".
 */
#include "zip_category.h"

#include <string>

namespace ko::zip {
namespace {

class _zip_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "zip"; }
    std::string message(int code) const override
    {
        switch (code) {
        case 0: return "";
        case 1: return "stream end";
        case 2: return "need dictionary";
        case -1: return "file error";
        case -2: return "stream error";
        case -3: return "data error";
        case -4: return "insufficient memory";
        case -5: return "buffer error";
        case -6: return "incompatible version";
        case -100: return "end of list of file";
        case -102: return "invalid parameter";
        case -103: return "bad zip file";
        case -104: return "internal error";
        case -105: return "crc error";
        default: return "unknown error";
        }
    }
};

}  // namespace

const std::error_category& zip_category() noexcept
{
    // Error categories are compared by address, so every caller must get this one object. It is
    // created on the first call.
    static const _zip_category category;
    return category;
}

void throw_zip_error(int code)
{
    throw std::system_error(code, zip_category());
}

}  // namespace ko::zip
