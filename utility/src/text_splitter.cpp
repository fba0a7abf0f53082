#include "utility/text_splitter.h"

#include <cstdarg>
#include <cstring>

void COSPStringSplitter::Split(const char* text)
{
    m_tokens.RemoveAll();
    AppendTokens(text);
}

void COSPStringSplitter::AppendTokens(const char* text)
{
    if (m_delimiters.IsEmpty())
        m_delimiters.Add("::");
    if (!text || !*text || IsDelimiter(text)) {
        m_tokens.Add("");
        return;
    }
    CString delimiter;
    const char* rest = text;
    for (;;) {
        const int position = FindDelimiter(rest, &delimiter);
        if (position < 0)
            break;
        m_tokens.Add(CString(rest, position));
        rest += position + delimiter.GetLength();
    }
    m_tokens.Add(rest);
}

void COSPStringSplitter::SetDelimiterChars(const char* text)
{
    m_delimiters.RemoveAll();
    for (const char* p = text ? text : ""; *p; ++p)
        m_delimiters.Add(CString(*p));
}

CString COSPStringSplitter::GetToken(int index) const
{
    if (index < 0 || index >= m_tokens.GetSize())
        return CString();
    return m_tokens[index];
}

void COSPStringSplitter::GetTokenInto(int index, CString* text) const
{
    if (text)
        *text = GetToken(index);
}

void COSPStringSplitter::GetTokens(CString* first, ...) const
{
    va_list args;
    va_start(args, first);
    int index = 0;
    for (CString* text = first; text; text = va_arg(args, CString*))
        *text = GetToken(index++);
    va_end(args);
}

int COSPStringSplitter::AddToken(const char* text)
{
    return static_cast<int>(m_tokens.Add(text ? text : ""));
}

BOOL COSPStringSplitter::IsDelimiter(const char* text) const
{
    for (const CString& delimiter : m_delimiters) {
        if (delimiter.Compare(text) == 0)
            return TRUE;
    }
    return FALSE;
}

int COSPStringSplitter::FindDelimiter(const char* text, CString* delimiter) const
{
    if (!text)
        return -1;
    for (const CString& candidate : m_delimiters) {
        // An empty delimiter would match everywhere and never advance.
        if (candidate.IsEmpty())
            continue;
        const char* found = std::strstr(text, candidate);
        if (found) {
            if (delimiter)
                *delimiter = candidate;
            return static_cast<int>(found - text);
        }
    }
    return -1;
}

void COSPStringSplitter::TrimTokens()
{
    for (CString& token : m_tokens)
        token.Trim();
}

void COSPStringSplitter::UnquoteTokens()
{
    for (CString& token : m_tokens) {
        if (token.IsEmpty() || token[0] != '"')
            continue;
        token.Delete(0);
        if (!token.IsEmpty() && token[token.GetLength() - 1] == '"')
            token.Truncate(token.GetLength() - 1);
    }
}

void COSPStringSplitter::RemoveEmptyTokens()
{
    for (INT_PTR i = m_tokens.GetSize() - 1; i >= 0; --i) {
        if (m_tokens[i].IsEmpty())
            m_tokens.RemoveAt(i);
    }
}

int COSPStringSplitter::CopyTokens(CStringArray& array, BOOL emptyFirst) const
{
    if (emptyFirst)
        array.RemoveAll();
    for (const CString& token : m_tokens)
        array.Add(token);
    return static_cast<int>(array.GetSize());
}

int OSPSplitText(const char* text, CStringArray& array, const char* delimiterChars, BOOL trim, BOOL unquote)
{
    // A text without any of the delimiters is its one token, as the
    // splitter makes it: most texts split so hold a single value.
    if (!unquote && text && *text && delimiterChars && *delimiterChars && !std::strpbrk(text, delimiterChars)) {
        CString token(text);
        if (trim)
            token.Trim();
        array.RemoveAll();
        array.Add(token);
        return 1;
    }
    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(delimiterChars);
    splitter.AppendTokens(text);
    if (trim)
        splitter.TrimTokens();
    if (unquote)
        splitter.UnquoteTokens();
    return splitter.CopyTokens(array, TRUE);
}
