/*
 * Checks a text against a length rule and a set of permitted characters, and describes the same
 * requirements in translated words. The check stops at the first broken rule, leaves a message as
 * the last error and returns FALSE. Length and custom set are judged by whole UTF-8 characters,
 * while the class rules look at single bytes. The description follows the same precedence as the
 * check, so the two have to be changed together.
 */
#include "utility/string_requirements.h"

#include <cstring>
#include <string_view>

#include "utility/string_functions_classify.h"
#include "utility/translator.h"

namespace {

namespace ascii = qm::utility::ascii;

// Continuation bytes have the bit form 10xxxxxx: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3
// gives 0xC0.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of the character that starts at position: a lead byte and the
// continuation bytes behind it (a stray continuation byte stands alone).
std::string_view CharacterAt(std::string_view text, size_t position)
{
    // Starting one past position makes the result at least one byte long, so loops that advance by
    // its size always move on. The limit of 4 is the longest UTF-8 sequence. The position must lie
    // inside the text.
    size_t end = position + 1;
    while (end < text.size() && IsContinuationByte(text[end]) && end - position < 4)
        ++end;
    return text.substr(position, end - position);
}

// The three bytes C3 A9 61 count as two characters, C3 A9 and 61.
size_t RequirementCharacterCount(std::string_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += CharacterAt(text, i).size())
        ++count;
    return count;
}

// Every character of the text is one of the characters of the set; compared
// character by character so that the bytes of different UTF-8 characters do
// not combine.
bool AllCharactersInSet(std::string_view text, std::string_view set)
{
    // An empty text passes, as there is no character to refuse.
    for (size_t i = 0; i < text.size();) {
        const std::string_view character = CharacterAt(text, i);
        bool found = false;
        for (size_t j = 0; j < set.size() && !found;) {
            const std::string_view candidate = CharacterAt(set, j);
            found = candidate == character;
            j += candidate.size();
        }
        if (!found)
            return false;
        i += character.size();
    }
    return true;
}

// Returning FALSE lets a check set its translated message and leave in one statement.
BOOL Fail(const char* message)
{
    OSPLastError = OSPTranslate(message);
    return FALSE;
}

}  // namespace

BOOL OSPCheckStringRequirements(const char* text, const tagOSPStringRequirements* requirements)
{
    // Without requirements every text passes. A null text is treated like an empty one.
    if (!requirements)
        return TRUE;
    const std::string_view value = text ? text : "";
    const int32_t allowed = requirements->allowed;
    if (value.empty() && !(allowed & tagOSPStringRequirements::EmptyAllowed))
        return Fail("The string cannot be blank/empty.");

    // An empty text that got this far is permitted, so the length rule does not apply to it: a
    // field that needs exactly 8 characters may still be left blank when EmptyAllowed is set.
    if (!value.empty()) {
        const size_t length = RequirementCharacterCount(value);
        const unsigned long required = requirements->length;
        switch (requirements->lengthRule) {
        case tagOSPStringRequirements::Exactly:
            if (length != required) {
                OSPSetLastErrorFormatted("The string must be %lu character(s) in length.", required);
                return FALSE;
            }
            break;
        case tagOSPStringRequirements::AtLeast:
            if (length < required) {
                OSPSetLastErrorFormatted("The string must be at least %lu character(s) in length.", required);
                return FALSE;
            }
            break;
        case tagOSPStringRequirements::AtMost:
            if (length > required) {
                OSPSetLastErrorFormatted("The string must be at most %lu character(s) in length.", required);
                return FALSE;
            }
            break;
        // Any other rule value means that the length is not limited.
        default:
            break;
        }
    }

    // The custom set takes the place of the class rules: both outcomes return here, so class bits
    // set beside it have no effect.
    if (allowed & tagOSPStringRequirements::CustomSetOnly) {
        // The bounded length covers a set that fills its array without a terminating null.
        const std::string_view set(requirements->customSet,
                                   strnlen(requirements->customSet, tagOSPStringRequirements::kCustomSetSize));
        if (!AllCharactersInSet(value, set))
            return Fail("The string contains invalid characters.");
        return TRUE;
    }

    struct ClassRule {
        int32_t bit;
        bool (*belongs)(char);
        const char* message;
    };
    static const ClassRule rules[] = {
        {tagOSPStringRequirements::LowerCase, ascii::IsLower,
         "The string contains characters that are not permitted: lower case letters."},
        {tagOSPStringRequirements::UpperCase, ascii::IsUpper,
         "The string contains characters that are not permitted: upper case letters."},
        {tagOSPStringRequirements::Digits, ascii::IsDigit,
         "The string contains characters that are not permitted: numerics."},
        {tagOSPStringRequirements::Punctuation, ascii::IsPunct,
         "The string contains characters that are not permitted: punctuation."},
        {tagOSPStringRequirements::Spaces, ascii::IsSpace,
         "The string contains characters that are not permitted: spaces."},
    };
    // Each class whose bit is missing forbids its characters. With only Digits allowed, "12a"
    // fails at the LowerCase rule and gets that message. A byte that belongs to none of the
    // classes passes.
    for (const ClassRule& rule : rules) {
        if (allowed & rule.bit)
            continue;
        for (char c : value) {
            if (rule.belongs(c))
                return Fail(rule.message);
        }
    }
    return TRUE;
}

CString OSPDescribeStringRequirements(const tagOSPStringRequirements* requirements, const char* separator)
{
    CString description;
    if (!requirements)
        return description;
    if (!separator)
        separator = "";
    const unsigned long length = requirements->length;
    // The unit is translated on its own and put into the sentence later; a length of 0 takes the
    // plural.
    const CString unit = OSPTranslate(length == 1 ? "character" : "characters");
    const char* ruleFormat = nullptr;
    switch (requirements->lengthRule) {
    case tagOSPStringRequirements::Exactly:
        ruleFormat = "Exactly %lu %s long";
        break;
    case tagOSPStringRequirements::AtLeast:
        ruleFormat = "At least %lu %s long";
        break;
    case tagOSPStringRequirements::AtMost:
        ruleFormat = "At most %lu %s long";
        break;
    default:
        break;
    }
    // For a rule without a format nothing is written, and the description starts with the parts
    // below.
    if (ruleFormat) {
        const CString format = OSPTranslateFormat(ruleFormat);
        description.Format(format, length, static_cast<const char*>(unit));
    }

    const int32_t allowed = requirements->allowed;
    // The English format is the key for the translation and has one %s, which takes the separator
    // or the "; " between class names.
    auto appendWith = [&description](const char* englishFormat, const char* argument) {
        const CString format = OSPTranslateFormat(englishFormat);
        description.AppendFormat(format, argument);
    };
    if (allowed & tagOSPStringRequirements::EmptyAllowed)
        appendWith("%sNULL strings permitted", separator);
    // With none of the low six bits set there are no classes to list, so the description ends
    // here.
    if ((allowed & 0x3F) == 0) {
        appendWith("%s<String Must Be Empty>", separator);
        return description;
    }
    // As in the check, the custom set hides the class bits.
    if (allowed & tagOSPStringRequirements::CustomSetOnly) {
        appendWith("%sSpecial", separator);
        return description;
    }
    // The separator stands once before the class list. Exactly 8 with Digits and Spaces and the
    // separator ", " gives "Exactly 8 characters long, Numeric; Space" when untranslated.
    description += separator;
    struct ClassName {
        int32_t bit;
        const char* format;
    };
    static const ClassName names[] = {
        {tagOSPStringRequirements::LowerCase, "%sAlpha(lower)"},
        {tagOSPStringRequirements::UpperCase, "%sAlpha(UPPER)"},
        {tagOSPStringRequirements::Digits, "%sNumeric"},
        {tagOSPStringRequirements::Punctuation, "%sPunctuation"},
        {tagOSPStringRequirements::Spaces, "%sSpace"},
    };
    bool first = true;
    for (const ClassName& name : names) {
        if (!(allowed & name.bit))
            continue;
        appendWith(name.format, first ? "" : "; ");
        first = false;
    }
    return description;
}

// Puts every field back to its default and then sets the length rule to AtLeast. The same pointer
// comes back, also when it is null, so the call can be used inside an expression.
tagOSPStringRequirements* OSPResetStringRequirements(tagOSPStringRequirements* requirements)
{
    if (!requirements)
        return requirements;
    *requirements = tagOSPStringRequirements();
    requirements->lengthRule = tagOSPStringRequirements::AtLeast;
    return requirements;
}
