/*
 * Reads a window's text and strips white space from both ends, so blank input comes back empty.
 */
#include "preferences/pages/trimmed_text.h"

CString TrimmedText(const CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}
