// COSPStringSplitter: cuts a text into tokens at delimiter strings ("::" by
// default), the form of compound values in the configuration, list files and
// dialogs. OSPSplitText is its one-call form for delimiter characters.
#pragma once

#include "platform/afx.h"

class COSPStringSplitter {
public:
    COSPStringSplitter() = default;
    virtual ~COSPStringSplitter() = default;

    // Empties the tokens, then AppendTokens.
    void Split(const char* text);
    // Adds the tokens of text. The delimiters are tried in list order and the
    // text is cut at the first one that occurs anywhere in the remainder, even
    // when another delimiter occurs earlier.
    void AppendTokens(const char* text);
    // One delimiter per character of text, in order.
    void SetDelimiterChars(const char* text);

    INT_PTR GetTokenCount() const { return m_tokens.GetSize(); }
    // Empty when index is out of range.
    CString GetToken(int index) const;
    void GetTokenInto(int index, CString* text) const;
    // Token 0 into the first text, token 1 into the second, ...; the list
    // ends with a null pointer.
    void GetTokens(CString* first, ...) const __attribute__((sentinel));
    int AddToken(const char* text);

    // text equals a delimiter exactly (case counts).
    BOOL IsDelimiter(const char* text) const;
    // Position in text of the first delimiter (in list order) that occurs,
    // copied into delimiter when given; -1 when none occurs.
    int FindDelimiter(const char* text, CString* delimiter) const;

    void TrimTokens();
    // A token that starts with a double quote loses it, then a final one.
    void UnquoteTokens();
    void RemoveEmptyTokens();
    // Appends copies of the tokens; returns the array's size.
    int CopyTokens(CStringArray& array, BOOL emptyFirst) const;

    const CStringArray& GetDelimiters() const { return m_delimiters; }
    const CStringArray& GetTokensArray() const { return m_tokens; }

private:
    CStringArray m_delimiters;
    CStringArray m_tokens;
};

// Splits text at any of delimiterChars into array (emptied first), trimming
// and unquoting the tokens when asked; returns the number of tokens.
int OSPSplitText(const char* text, CStringArray& array, const char* delimiterChars, BOOL trim, BOOL unquote);
