// Parsing of date-time text in the numbered formats: a scanner chosen by the
// number turns the text into at most 24 tokens, then a grammar builds the value.
#pragma once

#include <string_view>

#include "Ko/DateTime.h"

namespace Vu {

// The invalid value for empty or unreadable text.
Ko::DateTime ParseDateTime(std::string_view text, int number);

}  // namespace Vu
