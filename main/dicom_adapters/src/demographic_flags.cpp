#include "dicom_adapters/demographic_flags.h"

#include <iterator>

#include "separated_pieces.h"
#include "utility/string_functions_build.h"

namespace {

const char* const kAlcoholStatusWords[] = {"Active", "Quit", "Recovery"};
const char* const kSmokeStatusWords[] = {"Active", "Quit", "Quitting"};
const char* const kAlcoholTypeWords[] = {"Other",  "Beer", "WineRed", "WineWhite", "WineOther", "Whisky",
                                         "Gin",    "Tequila", "Vodka", "Brandy", "Rum", "Liqueur"};
static_assert(std::size(kAlcoholTypeWords) == 12);

template <size_t N>
CString FlagsToText(uint64_t flags, const char* separator, const char* const (&words)[N])
{
    CString text;
    for (size_t bit = 0; bit < N; ++bit) {
        if (flags & (uint64_t{1} << bit))
            OSPAppendFormatWithSeparator(text, separator ? separator : "", "%s", words[bit]);
    }
    return text;
}

template <size_t N>
uint64_t FlagsFromText(const char* text, const char* separator, const char* const (&words)[N])
{
    uint64_t flags = 0;
    for (const CString& piece : qm::dicom::SplitAtSeparator(text, separator)) {
        const CString word = qm::dicom::Trimmed(piece);
        for (size_t bit = 0; bit < N; ++bit) {
            if (word.CompareNoCase(words[bit]) == 0) {
                flags |= uint64_t{1} << bit;
                break;
            }
        }
    }
    return flags;
}

}  // namespace

CString AlcoholStatusToText(uint32_t flags, const char* separator)
{
    return FlagsToText(flags, separator, kAlcoholStatusWords);
}

CString SmokeStatusToText(uint32_t flags, const char* separator)
{
    return FlagsToText(flags, separator, kSmokeStatusWords);
}

CString AlcoholTypesToText(uint64_t flags, const char* separator)
{
    return FlagsToText(flags, separator, kAlcoholTypeWords);
}

uint32_t AlcoholStatusFromText(const char* text, const char* separator)
{
    return static_cast<uint32_t>(FlagsFromText(text, separator, kAlcoholStatusWords));
}

uint32_t SmokeStatusFromText(const char* text, const char* separator)
{
    return static_cast<uint32_t>(FlagsFromText(text, separator, kSmokeStatusWords));
}

uint64_t AlcoholTypesFromText(const char* text, const char* separator)
{
    return FlagsFromText(text, separator, kAlcoholTypeWords);
}

bool IsDrinker(int alcoholIndex) { return alcoholIndex != 0 && alcoholIndex != 4; }

bool IsSmoker(int smokesIndex) { return smokesIndex != 0 && smokesIndex != 3; }
