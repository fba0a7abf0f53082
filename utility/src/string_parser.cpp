/*
 * Splits a text into an ordered list of globs, each marked as token or separator by two wildcard
 * patterns. Parse works from the end of the text towards its start and puts every new glob at the
 * front, so the list ends up in reading order. The list holds raw pointers that it owns:
 * InsertFront allocates them, and RemoveAll and RemoveSeparators delete them. Patterns have to be
 * set before Parse, which builds its combined patterns from them once at the start.
 */
#include "utility/string_parser.h"

#include <memory>

#include "utility/wildcard_match.h"

COSPStringParser::COSPStringParser()
    : m_tokenPattern(kDefaultTokenPattern), m_separatorPattern(kDefaultSeparatorPattern)
{
}

COSPStringParser::~COSPStringParser() { RemoveAll(); }

void COSPStringParser::Parse(const char* text)
{
    RemoveAll();

    COSPWildcardMatch matcher(nullptr, TRUE);
    matcher.SetRecordMatches(TRUE);
    CString tokenThenSeparator;
    tokenThenSeparator.Format("*%s%s", m_tokenPattern.GetString(), m_separatorPattern.GetString());
    CString separatorThenToken;
    separatorThenToken.Format("*%s%s", m_separatorPattern.GetString(), m_tokenPattern.GetString());

    // The rest still to be parsed; each step peels the last token and
    // separator pair off its end, so globs are inserted at the front.
    CString rest = text;
    // An empty text never enters the loop and leaves no globs. The token pattern is tried first,
    // so a rest that fits both patterns becomes a token.
    while (!rest.IsEmpty()) {
        matcher.SetPattern(m_tokenPattern);
        if (matcher.Match(rest)) {
            InsertFront(rest, COSPStringParserGlob::Token);
            break;
        }
        matcher.SetPattern(m_separatorPattern);
        if (matcher.Match(rest)) {
            InsertFront(rest, COSPStringParserGlob::Separator);
            break;
        }

        BOOL peeled = FALSE;
        struct Step {
            const CString* pattern;
            int32_t lastType;
            int32_t previousType;
        };
        const Step steps[] = {
            {&tokenThenSeparator, COSPStringParserGlob::Separator, COSPStringParserGlob::Token},
            {&separatorThenToken, COSPStringParserGlob::Token, COSPStringParserGlob::Separator},
        };
        // With digits as tokens and "x" as separator, "10x20" fails the first step and fits the
        // second: "20" and "x" are peeled off, the rest becomes "10", and the next round stores
        // that as a token.
        for (const Step& step : steps) {
            matcher.SetPattern(*step.pattern);
            if (!matcher.Match(rest))
                continue;
            const CString before = matcher.GetMatchedText(0, FALSE);
            // Patterns a caller sets may match empty runs; a step that peels
            // nothing would never end.
            if (before.GetLength() >= rest.GetLength())
                continue;
            // The last piece goes in first, because the one inserted after it lands in front of
            // it.
            InsertFront(matcher.GetMatchedText(2, FALSE), step.lastType);
            InsertFront(matcher.GetMatchedText(1, FALSE), step.previousType);
            rest = before;
            peeled = TRUE;
            break;
        }
        if (peeled)
            continue;

        // The rest ends with a character of neither class.
        InsertFront(rest, COSPStringParserGlob::Separator);
        // The whole rest went in as one separator, so none of its characters is missing from
        // GetAllText.
        break;
    }
}

void COSPStringParser::RemoveSeparators()
{
    // Runs backwards so that RemoveAt shifts only entries that were already checked.
    for (INT_PTR i = m_globs.GetSize() - 1; i >= 0; --i) {
        if (m_globs[i]->m_type != COSPStringParserGlob::Token) {
            delete m_globs[i];
            m_globs.RemoveAt(i);
        }
    }
}

CString COSPStringParser::GetGlobText(INT_PTR index) const
{
    const COSPStringParserGlob* glob = GetGlob(index);
    return glob ? glob->m_text : CString();
}

CString COSPStringParser::GetAllText() const
{
    CString all;
    for (const COSPStringParserGlob* glob : m_globs)
        all += glob->m_text;
    return all;
}

void COSPStringParser::RemoveAll()
{
    for (COSPStringParserGlob* glob : m_globs)
        delete glob;
    m_globs.RemoveAll();
}

// An index outside the list gives null, which GetGlobText turns into an empty string.
const COSPStringParserGlob* COSPStringParser::GetGlob(INT_PTR index) const
{
    if (index < 0 || index >= m_globs.GetSize())
        return nullptr;
    return m_globs[index];
}

void COSPStringParser::InsertFront(const CString& text, int32_t type)
{
    // The smart pointer keeps the glob until the list has taken it, so an exception while the
    // array grows does not leak it.
    auto glob = std::make_unique<COSPStringParserGlob>();
    glob->m_text = text;
    glob->m_type = type;
    m_globs.InsertAt(0, glob.get());
    glob.release();
}
