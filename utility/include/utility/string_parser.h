// COSPStringParser: splits a text into alternating runs of token characters
// and separator characters, each class given by a wildcard pattern that the
// caller may replace.
#pragma once

#include <cstdint>

#include "platform/collections.h"
#include "platform/cstring.h"

class COSPStringParserGlob {
public:
    enum Type : int32_t { Token = 1, Separator = 2 };

    CString m_text;
    int32_t m_type = Token;
};

class COSPStringParser {
public:
    // Letters, digits, hyphen, underscore, apostrophe, at sign, percent sign.
    static constexpr const char* kDefaultTokenPattern = "[a..zA..Z0..9-_'@%]+";
    // White space and punctuation; "~]" in the set stands for "]".
    static constexpr const char* kDefaultSeparatorPattern =
        "[ \t\r\n\v~`!#$%^&*()+={}|\\\":;?/>.<,[~]]+";

    COSPStringParser();
    COSPStringParser(const COSPStringParser&) = delete;
    COSPStringParser& operator=(const COSPStringParser&) = delete;
    ~COSPStringParser();

    void SetTokenPattern(const char* pattern) { m_tokenPattern = pattern; }
    void SetSeparatorPattern(const char* pattern) { m_separatorPattern = pattern; }

    // Frees the previous globs and splits the text into globs in text order.
    // A text that ends with a character of neither class leaves the rest
    // still to be split as one separator glob.
    void Parse(const char* text);
    // Frees every glob that is not a token, keeping the tokens in order.
    void RemoveSeparators();
    // The glob's text, empty when the index is out of range.
    CString GetGlobText(INT_PTR index) const;
    // All glob texts joined in order.
    CString GetAllText() const;
    // Frees every glob.
    void RemoveAll();

    INT_PTR GetGlobCount() const { return m_globs.GetSize(); }
    // The glob at the index, null when out of range.
    const COSPStringParserGlob* GetGlob(INT_PTR index) const;

private:
    void InsertFront(const CString& text, int32_t type);

    CArray<COSPStringParserGlob*, COSPStringParserGlob*> m_globs;  // in text order
    CString m_tokenPattern;
    CString m_separatorPattern;
};
