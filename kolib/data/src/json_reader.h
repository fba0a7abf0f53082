// ko::json::reader: the one-pass JSON parser behind Ko_ReadJsonValue.
#pragma once

#include <string_view>

#include "json_value.h"

namespace ko::json {

// The first complete value of the text (a scalar wrapped in a one-element
// array); an empty handle when the text ends before one is complete. Raises
// a system error of the "json" category on a parse error.
Ko::Handle<Vu::Json::Value> read(std::string_view text);

}  // namespace ko::json
