/*
 * Takes apart small text formats: sizes, dotted versions, personal names and character masks, and
 * rewrites numbered prefixes. Sizes, versions and some name forms are cut by the parser or
 * splitter classes, while masks are walked character by character. No state is kept between calls,
 * so results reach the caller only through return values and output parameters.
 */
#include "utility/text_parsing.h"

#include <cstdlib>

#include "utility/string_functions_classify.h"
#include "utility/string_functions_trim.h"
#include "utility/string_parser.h"
#include "utility/text_splitter.h"

namespace {

namespace ascii = qm::utility::ascii;

bool IsHexDigit(char c)
{
    return ascii::IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the text character meets the mask item that starts at mask; the
// item's length goes to itemLength.
bool FitsMaskItem(char character, const char* mask, int& itemLength)
{
    // An item is one literal character or "%" with the character behind it. It takes up one or two
    // places in the mask but always one character of the text.
    if (mask[0] != '%' || mask[1] == '\0') {
        // A lone "%" at the end of the mask stands for itself.
        itemLength = 1;
        return character == mask[0];
    }
    itemLength = 2;
    switch (mask[1]) {
    case '?':
        return ascii::IsAlnum(character);
    case 'A':
        return ascii::IsUpper(character);
    case 'a':
        return ascii::IsLower(character);
    case 'C':
    case 'c':
        return ascii::IsAlpha(character);
    case 'N':
    case 'n':
        return ascii::IsDigit(character);
    case 'X':
    case 'x':
        return IsHexDigit(character);
    default:  // "%%" and "%" before any other character
        return character == mask[1];
    }
}

}  // namespace

BOOL OSPParseSize(const char* text, int32_t& width, int32_t& height)
{
    COSPStringParser parser;
    parser.SetTokenPattern("[0..9-.]+");
    parser.SetSeparatorPattern("[ \\:;,x/]+");
    parser.Parse(text ? text : "");
    parser.RemoveSeparators();
    // "640x480" leaves the tokens "640" and "480". Any other number of tokens returns before the
    // outputs are touched. Decimals are cut by atoi, so "12.5" counts as 12.
    if (parser.GetGlobCount() != 2)
        return FALSE;
    width = static_cast<int32_t>(std::atoi(parser.GetGlobText(0)));
    height = static_cast<int32_t>(std::atoi(parser.GetGlobText(1)));
    return TRUE;
}

BOOL OSPSplitDottedVersion(const char* text, CString* first, CString* second, CString* third, CString* fourth)
{
    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(".");
    splitter.Split(text);
    // There must be four parts: "1.2.3" is refused and no output is written. The content of the
    // parts is not examined.
    if (splitter.GetTokenCount() != 4)
        return FALSE;
    CString* outputs[] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i)
        splitter.GetTokenInto(i, outputs[i]);
    return TRUE;
}

BOOL OSPIsDottedVersion(const char* text)
{
    // The split runs only for its answer, so no outputs are passed.
    return OSPSplitDottedVersion(text, nullptr, nullptr, nullptr, nullptr);
}

BOOL OSPSplitPersonName(const char* text, CString& given, CString& middle, CString& family, CString& rest)
{
    given.Empty();
    middle.Empty();
    family.Empty();
    rest.Empty();
    const CString name(text);
    if (name.IsEmpty())
        return TRUE;

    // The caret form puts the family name first: "F^G^M^P^S" gives family F, given G, middle M and
    // rest "P^S".
    if (name.Find('^') >= 0) {
        COSPStringSplitter splitter;
        splitter.SetDelimiterChars("^");
        splitter.Split(name);
        splitter.TrimTokens();
        splitter.UnquoteTokens();
        family = splitter.GetToken(0);
        given = splitter.GetToken(1);
        middle = splitter.GetToken(2);
        rest = splitter.GetToken(3);
        // Parts five to seven are added to the rest with their carets put back; parts beyond the
        // seventh are ignored.
        for (int part = 4; part < 7 && part < splitter.GetTokenCount(); ++part) {
            rest += '^';
            rest += splitter.GetToken(part);
        }
        return TRUE;
    }

    const int comma = name.Find(',');
    // The comma form also starts with the family name: "F, G M R S" gives family F, given G,
    // middle M and rest "R S".
    if (comma >= 0) {
        family = name.Left(comma);
        CString after = name.Mid(comma + 1);
        OSPTrim(after);
        const int space = after.Find(' ');
        if (space < 0) {
            given = after;
            return TRUE;
        }
        given = after.Left(space);
        CString remainder = after.Mid(space + 1);
        OSPTrim(remainder);
        const int nextSpace = remainder.Find(' ');
        if (nextSpace < 0) {
            middle = remainder;
            return TRUE;
        }
        middle = remainder.Left(nextSpace);
        rest = remainder.Mid(nextSpace + 1);
        OSPTrim(rest);
        return TRUE;
    }

    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(" ");
    splitter.Split(name);
    splitter.RemoveEmptyTokens();  // runs of spaces separate words too
    const CStringArray& words = splitter.GetTokensArray();
    switch (words.GetSize()) {
    // A name made only of spaces has no words and fails, while an empty name succeeded above with
    // all outputs empty.
    case 0:
        return FALSE;
    case 1:
        family = words[0];
        return TRUE;
    case 2:
        given = words[0];
        family = words[1];
        return TRUE;
    case 3:
        given = words[0];
        // A full stop in the third word only marks it as a suffix: "G F Jr." gives family F and
        // rest "Jr.", while "G M. F" gives middle "M." and family F.
        if (words[1].Find('.') < 0 && words[2].Find('.') >= 0) {
            family = words[1];
            rest = words[2];
        } else {
            middle = words[1];
            family = words[2];
        }
        return TRUE;
    default:
        given = words[0];
        middle = words[1];
        family = words[2];
        rest = words[3];
        return TRUE;
    }
}

BOOL OSPMatchMask(const char* text, const char* mask, CString* matched)
{
    const char* character = text ? text : "";
    const char* item = mask ? mask : "";
    // The loop ends with the mask, not with the text, so the text may be longer: "%A%n" accepts
    // "B7x" and matches "B7". Characters are appended to matched without clearing it first, and
    // after a failure those matched so far remain in it.
    while (*item) {
        int itemLength = 1;
        if (*character == '\0' || !FitsMaskItem(*character, item, itemLength))
            return FALSE;
        if (matched)
            *matched += *character;
        ++character;
        item += itemLength;
    }
    return TRUE;
}

BOOL OSPMatchMaskExactly(const char* text, const char* mask)
{
    CString matched;
    if (!OSPMatchMask(text, mask, &matched))
        return FALSE;
    // Equal lengths mean that the mask used up the whole text: for "%A%n", "B7" passes, while
    // "B7x" matches 2 of 3 characters and fails.
    return matched.GetLength() == CString(text).GetLength();
}

CString OSPMaskExample(const char* mask)
{
    CString example(mask);
    static const char* const replacements[][2] = {
        {"%a", "a"}, {"%c", "a"}, {"%A", "A"}, {"%C", "A"}, {"%n", "1"}, {"%N", "1"},
        {"%x", "1"}, {"%X", "1"}, {"%?", "1"}, {"%%", "%"},
    };
    // The order of the table matters. "%%" comes last because, replaced first, "%%a" would turn
    // into "%a" and then into "a" instead of staying "%a". The mask "%A%n" gives "A1".
    for (const auto& replacement : replacements)
        example.Replace(replacement[0], replacement[1]);
    return example;
}

BOOL OSPGroupNumberPrefix(CString& text, const char* prefix)
{
    const CString lead(prefix);
    // With an empty prefix, plain numbers would count as matches.
    if (lead.IsEmpty())
        return FALSE;
    int earliest = -1;
    // Finds the first place where the prefix is followed directly by a number from 1 to 100. It is
    // noted before the replacements, which take the prefixes out of the text.
    for (int n = 100; n >= 1; --n) {
        CString numbered;
        numbered.Format("%s%d", static_cast<const char*>(lead), n);
        const int position = text.Find(numbered);
        if (position >= 0 && (earliest < 0 || position < earliest))
            earliest = position;
    }
    if (earliest < 0)
        return FALSE;
    for (int n = 100; n >= 1; --n) {
        CString numbered;
        numbered.Format("%s%d", static_cast<const char*>(lead), n);
        CString number;
        number.Format("%d", n);
        text.Replace(numbered, number);
    }
    CString inserted;
    inserted.Format("%s ", static_cast<const char*>(lead));
    // With the prefix "P", "see P1, P2" has its first match at 4, becomes "see 1, 2" and ends as
    // "see P 1, 2".
    text.Insert(earliest, inserted);
    return TRUE;
}
