// COSPTextLines: text lines set by index (the list grows as needed) and joined
// with a separator, a line feed by default.
#pragma once

#include "platform/afx.h"

class COSPTextLines {
public:
    COSPTextLines() = default;

    // Appends empty lines until the index exists; with dropFollowing, removes
    // every line after it; then sets the line. A negative index does nothing.
    void SetLine(INT_PTR index, const char* text, BOOL dropFollowing);
    // Removes every line after the index.
    void TruncateAfter(INT_PTR index);
    // The lines in order with the separator between them.
    CString Join() const;

    void SetSeparator(const char* separator) { m_separator = separator; }
    const CStringArray& GetLines() const { return m_lines; }

private:
    CStringArray m_lines;
    CString m_separator = "\n";
};
