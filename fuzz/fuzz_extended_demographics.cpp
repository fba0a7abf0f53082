// libFuzzer target for the extended demographics text. A text that parses
// formats (with every item) to a text that parses again and formats to the
// same text: nothing a parse stores is lost or changed by the round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dicom_adapters/extended_demographics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    tagExtendedDemographics first;
    const BOOL parsed = ParseExtendedDemographics(text.c_str(), first);
    for (BOOL identity : {FALSE, TRUE}) {
        for (BOOL unspecified : {FALSE, TRUE})
            FormatExtendedDemographics(first, identity, unspecified);
    }
    if (!parsed)
        return 0;
    const CString formatted = FormatExtendedDemographics(first, TRUE, TRUE);
    tagExtendedDemographics second;
    if (!ParseExtendedDemographics(formatted, second))
        abort();
    if (FormatExtendedDemographics(second, TRUE, TRUE) != formatted)
        abort();
    return 0;
}
