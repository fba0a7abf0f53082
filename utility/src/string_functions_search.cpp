#include "utility/string_functions_search.h"

#include <cstring>
#include <string>
#include <string_view>

#include "utility/string_functions_classify.h"

namespace ascii = qm::utility::ascii;

namespace {

std::string UpperCopy(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = ascii::ToUpper(c);
    return result;
}

std::string_view TrimmedView(std::string_view text)
{
    while (!text.empty() && ascii::IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && ascii::IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

int OSPFindText(const char* text, const char* search, BOOL caseSensitive)
{
    if (!text)
        return -1;
    const std::string_view needle = search ? search : "";
    const size_t at = caseSensitive ? std::string_view(text).find(needle)
                                    : UpperCopy(text).find(UpperCopy(needle));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

const char* OSPFindNoCase(const char* text, const char* search)
{
    const int at = OSPFindText(text, search, FALSE);
    return at < 0 ? nullptr : text + at;
}

int OSPSplitString(const char* text, CStringArray& array, const char* separators, BOOL trim,
                   BOOL skipEmpty)
{
    if (!text)
        return 0;
    const std::string_view seps = separators ? separators : "";
    std::string_view rest = text;
    auto addPiece = [&](std::string_view piece, bool isRemainder) {
        if (trim)
            piece = TrimmedView(piece);
        if (piece.empty() && (skipEmpty || isRemainder))
            return;
        array.Add(CString(piece));
    };
    for (size_t at = seps.empty() ? std::string_view::npos : rest.find_first_of(seps);
         at != std::string_view::npos; at = rest.find_first_of(seps)) {
        addPiece(rest.substr(0, at), false);
        rest.remove_prefix(at + 1);
    }
    addPiece(rest, true);
    return static_cast<int>(array.GetSize());
}

BOOL OSPFindInDelimitedList(const char* list, const char* token, BOOL caseSensitive,
                            const char* separators, BOOL trim, BOOL skipEmpty, int* outIndex)
{
    CStringArray pieces;
    OSPSplitString(list, pieces, separators, trim, skipEmpty);
    const std::string wanted = caseSensitive ? std::string(token ? token : "") : UpperCopy(token ? token : "");
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
        const std::string& piece = pieces[i].str();
        if ((caseSensitive ? piece : UpperCopy(piece)) == wanted) {
            if (outIndex)
                *outIndex = static_cast<int>(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL OSPContainsAnyOf(const char* text, const CStringArray& array, BOOL caseSensitive,
                      int* outIndex)
{
    if (!text)
        return FALSE;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (OSPFindText(text, array[i], caseSensitive) >= 0) {
            if (outIndex)
                *outIndex = static_cast<int>(i);
            return TRUE;
        }
    }
    return FALSE;
}
