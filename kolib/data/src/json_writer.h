// ko::json::writer: JSON text of a value tree, compact or indented with tabs.
#pragma once

#include <string>

#include "Ko/Json.h"

namespace ko::json {

// Raises std::length_error for trees nested deeper than the parser accepts
// (a value that contains itself included).
std::string write(Ko::Json::IValue* value, bool indent);

// The text of one number: a whole number as an integer (beyond the 64-bit
// range, and a fractional number whose six decimals would not read back
// exactly, in the shortest form that does); not-a-number and infinities as
// null.
std::string format_number(double value);

}  // namespace ko::json
