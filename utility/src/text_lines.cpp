/*
 * Stores lines in an array that grows as needed and joins them with a separator.
 */
#include "utility/text_lines.h"

void COSPTextLines::SetLine(INT_PTR index, const char* text, BOOL dropFollowing)
{
    if (index < 0)
        return;
    while (m_lines.GetSize() <= index)
        m_lines.Add("");
    if (dropFollowing)
        TruncateAfter(index);
    m_lines.SetAt(index, text ? text : "");
}

void COSPTextLines::TruncateAfter(INT_PTR index)
{
    // Any negative index removes all lines. With 5 lines and index 1, the call below removes 3
    // lines from position 2.
    if (index < -1)
        index = -1;
    if (index + 1 < m_lines.GetSize())
        m_lines.RemoveAt(index + 1, m_lines.GetSize() - index - 1);
}

CString COSPTextLines::Join() const
{
    CString joined;
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i) {
        if (i > 0)
            joined += m_separator;
        joined += m_lines[i];
    }
    return joined;
}
