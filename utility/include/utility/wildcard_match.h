// Wildcard matching of user search texts and fixed text patterns.
//
// COSPWildcardQuickMatch: "*" as prefix, suffix, contains or exact test.
// COSPWildcardMatch: the full pattern language, matched against the whole
// text, optionally recording the piece of text each element matched:
//
//   text   literal (letters compared without case unless case sensitive)
//   ?      any one character          *  any run        +  any run of >= 1
//   %s     any one character          %Ns  exactly N characters (N: 1-3 chars)
//   [set]  one of the set; [set]* zero or more; [set]+ one or more.
//          "x..y" is a range, ".." at the start begins at 'a', a range with
//          nothing (or ".") after it ends at 'z', "~]" is ']'.
//   (text) the text or nothing, compared exactly
//   ~d ~a ~c ~h ~b   digit, word character, letter or '_', hex digit, blank;
//          each may be followed by '*' or '+'
//   %i integer   %r real   %x hex digits   %w word   %q "quoted"   $ line end
//   %% ~~ and ~ before $ ( ) * + ? [ ]  stand for that character
//
// Patterns are never rejected: anything unrecognised is literal text and an
// unclosed "[" or "(" runs to the end of the pattern.
#pragma once

#include <bitset>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/cstring.h"
#include "platform/win_types.h"

// The interface both matchers share. Destruction through this class is not
// supported: matchers are used as objects of their own class.
class COSPWildcardMatchBase {
public:
    virtual void SetPattern(const char* pattern);
    virtual void SetCaseSensitive(BOOL caseSensitive) = 0;
    virtual BOOL IsEmpty() const;
    virtual CString GetPattern() const;
    virtual BOOL Match(const char* text) = 0;

protected:
    COSPWildcardMatchBase(const char* pattern, BOOL caseSensitive);
    COSPWildcardMatchBase(const COSPWildcardMatchBase&) = default;
    COSPWildcardMatchBase& operator=(const COSPWildcardMatchBase&) = default;
    ~COSPWildcardMatchBase() = default;

    CString m_pattern;
    BOOL m_caseSensitive = FALSE;
};

// Simple mode: at most two "*" are looked at.
//   "*"        everything            "abc"   exact
//   "ab*..."   prefix "ab"           "*ab"   suffix "ab"
//   "*ab*..."  contains "ab"
// Anything after the star that ends a prefix or contains piece is ignored.
class COSPWildcardQuickMatch : public COSPWildcardMatchBase {
public:
    enum Mode { Prefix = 0, Suffix = 1, Contains = 2, Exact = 3, Everything = 4 };

    explicit COSPWildcardQuickMatch(const char* pattern = nullptr, BOOL caseSensitive = FALSE);

    void SetPattern(const char* pattern) override;
    void SetCaseSensitive(BOOL caseSensitive) override;
    BOOL Match(const char* text) override;

    int GetMode() const { return m_mode; }
    CString GetPiece() const { return m_piece; }

private:
    int m_pieceLength = 0;
    CString m_piece;  // the text the mode tests for
    int m_mode = Exact;
};

// One compiled element of a full pattern.
struct COSPWildcardMatchEntry {
    enum Type {
        Literal = 1,
        FixedAnyRun = 2,
        OpenAnyRun = 3,
        FixedSetRun = 4,
        OpenSetRun = 5,
        OptionalLiteral = 6,
    };

    int type = Literal;
    CString text;            // the literal, or the set with its ranges expanded
    int length = 0;          // literal length; exact count; or minimum count
    BOOL repeat = FALSE;     // came from an open form; decides the merged type
    BOOL mergeable = TRUE;   // FALSE for "%s" and its counted form
    int sourcePosition = 0;  // offset in the pattern where the token began
    int matchStart = 0;      // offset in the subject text of the last match
    int matchLength = 0;
    BOOL literalCaseSensitive = FALSE;
    CString matchedText;     // recorded by a successful match with recording on
};

// Full mode: the whole text must be matched by the whole element list. The
// search tries each element's shortest match first and grows it on
// backtracking, so recorded pieces are those of the first match in that
// order. Dead ends are remembered, so the work is bounded by the number of
// elements times the text length even for patterns like "*a*a*a*a*b".
class COSPWildcardMatch : public COSPWildcardMatchBase {
public:
    explicit COSPWildcardMatch(const char* pattern = nullptr, BOOL caseSensitive = FALSE);

    void SetPattern(const char* pattern) override;
    void SetCaseSensitive(BOOL caseSensitive) override;
    BOOL Match(const char* text) override;

    // Recording of matched texts; off after construction.
    void SetRecordMatches(BOOL record) { m_recordMatches = record; }

    // Matches `text`, recording the pieces; on success writes the piece of
    // each non-literal element to the next output, in element order
    // (literal elements take an output and leave it untouched). A null
    // output or the end of the list ends the walk. Returns the number of
    // pieces written; 0 and nothing written when the text does not match.
    int GetMatchedTexts(const char* text, std::initializer_list<CString*> outputs);

    // The same with the outputs as arguments: GetMatchedTexts(text, &a, &b, nullptr).
    template <class... Outputs>
        requires(std::is_convertible_v<Outputs, CString*> && ...)
    int GetMatchedTexts(const char* text, Outputs... outputs)
    {
        return GetMatchedTexts(text, {static_cast<CString*>(outputs)...});
    }

    int GetElementCount() const { return static_cast<int>(m_elements.size()); }

    // The recorded piece of the index-th element, counting literal elements
    // only when `includeLiterals` is set; empty past the end.
    CString GetMatchedText(int index, BOOL includeLiterals) const;

    // The compiled element at `index`, null past the end.
    const COSPWildcardMatchEntry* GetElement(int index) const;

private:
    void Compile();
    void MergeElements();
    BOOL Search(const char* text, int textLength);

    std::vector<COSPWildcardMatchEntry> m_elements;
    std::vector<std::bitset<256>> m_sets;  // membership of each set element
    BOOL m_recordMatches = FALSE;
};

// TRUE when `text` contains "*" (FALSE for null).
BOOL OSPHasQuickWildcard(const char* text);

// TRUE when `text` holds any element of the full pattern language other than
// literal text.
BOOL OSPHasWildcardElements(const char* text);
