/*
 * Gives the parser's codes a category for the standard error machinery. throw_json_error pairs a
 * code with the single category object, so the resulting std::system_error carries both the number
 * and its text. A code outside the four known ones still gets a general message.
 */
#include "json_category.h"

#include <string>

namespace ko::json {
namespace {

class _json_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "json"; }
    std::string message(int code) const override
    {
        switch (code) {
        case json_ok:
            return "Ok";
        case json_parse_error:
            return "Parse error";
        case json_invalid_token:
            return "Invalid token";
        case json_invalid_cast:
            return "Invalid cast";
        default:
            return "Unexpected JSON error";
        }
    }
};

}  // namespace

const std::error_category& json_category() noexcept
{
    static const _json_category category;
    return category;
}

void throw_json_error(json_error code)
{
    throw std::system_error(code, json_category());
}

}  // namespace ko::json
