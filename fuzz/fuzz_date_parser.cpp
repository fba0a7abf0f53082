// Arbitrary text through every entry of the date parser. A date that comes
// back must be a real calendar date; anything else stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "utility/date_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();  // stops at an embedded NUL, as callers' texts do

    for (BOOL order : {FALSE, TRUE}) {
        COSPTimeDateStringParse parser;
        if (parser.Parse(c, order) && parser.GetDate() != 0 && !parser.IsDateValid())
            std::abort();
    }
    for (BOOL extended : {FALSE, TRUE}) {
        COSPTimeDateStringParse parser;
        parser.ParseAny(c, extended);
        (void)parser.GetDate();
    }
    for (int format = 0; format <= COSPTimeDateStringParse::kFormatCount + 1; ++format) {
        COSPTimeDateStringParse parser;
        parser.ParseFormat(format, c);
        (void)parser.GetDate();
    }
    (void)OSPParseNumericDate(c);
    (void)OSPMonthFromAbbreviation(c);
    return 0;
}
