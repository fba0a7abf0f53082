/*
 * Walks the text once, looking for both delimiters again after each cut and taking the nearer one.
 */
#include "value_pieces.h"

#include <cstring>

namespace qm::dicom {

void SplitValueText(const char* text, const char* separator, CStringArray& pieces)
{
    const char* rest = text ? text : "";
    const size_t separatorLength = separator ? std::strlen(separator) : 0;
    for (;;) {
        const char* atSeparator = separatorLength ? std::strstr(rest, separator) : nullptr;
        const char* atBackslash = std::strchr(rest, '\\');
        const char* cut = atSeparator;
        size_t cutLength = separatorLength;
        if (atBackslash && (!cut || atBackslash < cut)) {
            cut = atBackslash;
            cutLength = 1;
        }
        // Without a further delimiter the rest is the last piece, so null or empty text still adds
        // one empty piece, and "a;" cut at ";" gives "a" and "".
        CString piece = cut ? CString(rest, static_cast<int>(cut - rest)) : CString(rest);
        piece.Trim();
        pieces.Add(piece);
        if (!cut)
            return;
        rest = cut + cutLength;
    }
}

}  // namespace qm::dicom
