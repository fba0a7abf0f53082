/*
 * Cuts a text at each separator found, giving at least one piece even for null text, and trims
 * copies of texts.
 */
#include "separated_pieces.h"

#include <cstring>

namespace qm::dicom {

std::vector<CString> SplitAtSeparator(const char* text, const char* separator)
{
    std::vector<CString> pieces;
    const char* rest = text ? text : "";
    const size_t length = separator ? std::strlen(separator) : 0;
    if (length == 0) {
        pieces.emplace_back(rest);
        return pieces;
    }
    // Neighbouring separators give empty pieces: "a, , b" cut at ", " gives "a", "" and "b".
    for (const char* found; (found = std::strstr(rest, separator)) != nullptr; rest = found + length)
        pieces.emplace_back(rest, static_cast<int>(found - rest));
    pieces.emplace_back(rest);
    return pieces;
}

CString Trimmed(const CString& text)
{
    CString copy = text;
    copy.Trim();
    return copy;
}

}  // namespace qm::dicom
