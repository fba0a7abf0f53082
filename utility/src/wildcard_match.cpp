#include "utility/wildcard_match.h"

#include <cstring>
#include <string>
#include <string_view>

#include "utility/string_functions_classify.h"

namespace ascii = qm::utility::ascii;

using Entry = COSPWildcardMatchEntry;

namespace {

constexpr std::string_view kDigitSet = "0..9";
constexpr std::string_view kWordSet = "a..zA..Z0..9_";
constexpr std::string_view kLetterSet = "a..zA..Z_";
constexpr std::string_view kHexSet = "a..fA..F0..9";
constexpr std::string_view kBlankSet = " \t\r\n";

bool SameText(std::string_view a, std::string_view b, bool caseSensitive)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (caseSensitive ? a[i] != b[i] : ascii::ToUpper(a[i]) != ascii::ToUpper(b[i]))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sets: "x..y" ranges (either order), ".." at the start begins at 'a', a
// range with nothing or '.' behind it ends at 'z'.

void AddRange(std::string& out, unsigned char from, unsigned char to)
{
    if (from > to)
        std::swap(from, to);
    for (unsigned c = from; c <= to; ++c)
        out += static_cast<char>(c);
}

std::string ExpandSet(std::string_view set)
{
    std::string out;
    const size_t n = set.size();
    size_t j = 0;
    auto rangeEnd = [&]() -> unsigned char {
        if (j < n && set[j] != '.')
            return static_cast<unsigned char>(set[j++]);
        return 'z';
    };
    if (n >= 2 && set[0] == '.' && set[1] == '.') {
        j = 2;
        AddRange(out, 'a', rangeEnd());
    }
    while (j < n) {
        if (j + 2 < n && set[j + 1] == '.' && set[j + 2] == '.') {
            const auto from = static_cast<unsigned char>(set[j]);
            j += 3;
            AddRange(out, from, rangeEnd());
        } else {
            out += set[j++];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Tokenizing: literal text, or one special token giving one or more elements.

struct Token {
    bool literal = true;
    std::vector<Entry> elements;
};

Entry MakeLiteral(std::string text, bool caseSensitive)
{
    Entry e;
    e.type = Entry::Literal;
    e.length = static_cast<int>(text.size());
    e.text = CString(std::move(text));
    e.literalCaseSensitive = caseSensitive ? TRUE : FALSE;
    return e;
}

Entry MakeOptional(std::string text)
{
    Entry e;
    e.type = Entry::OptionalLiteral;
    e.length = static_cast<int>(text.size());
    e.text = CString(std::move(text));
    return e;
}

Entry MakeAnyRun(int length, bool open, bool mergeable = true)
{
    Entry e;
    e.type = open ? Entry::OpenAnyRun : Entry::FixedAnyRun;
    e.length = length;
    e.repeat = open ? TRUE : FALSE;
    e.mergeable = mergeable ? TRUE : FALSE;
    return e;
}

Entry MakeSetRun(std::string_view set, int length, bool open)
{
    Entry e;
    e.type = open ? Entry::OpenSetRun : Entry::FixedSetRun;
    e.text = CString(ExpandSet(set));
    e.length = length;
    e.repeat = open ? TRUE : FALSE;
    return e;
}

bool IsOneOf(char c, std::string_view set)
{
    return c != '\0' && set.find(c) != std::string_view::npos;
}

class PatternReader {
public:
    PatternReader(std::string_view pattern, bool caseSensitive)
        : m_p(pattern), m_caseSensitive(caseSensitive)
    {
    }

    bool AtEnd() const { return m_i >= m_p.size(); }
    size_t Position() const { return m_i; }

    Token Next()
    {
        Token token;
        if (StartsSpecial(m_i)) {
            token.literal = false;
            ReadSpecial(token.elements);
        } else {
            token.elements.push_back(MakeLiteral(ReadLiteral(), m_caseSensitive));
        }
        return token;
    }

private:
    char At(size_t i) const { return i < m_p.size() ? m_p[i] : '\0'; }

    // The character that "%%", "~~" or "~" before $ ( ) * + ? [ ] stand for,
    // or 0 when none starts at `i`.
    char EscapeAt(size_t i) const
    {
        if (At(i) == '%' && At(i + 1) == '%')
            return '%';
        if (At(i) == '~' && (At(i + 1) == '~' || IsOneOf(At(i + 1), "$()*+?[]")))
            return At(i + 1);
        return '\0';
    }

    // Offset of the 's' that ends a counted "%Ns" at `i`, or 0.
    size_t CountedEndAt(size_t i) const
    {
        for (size_t k = 2; k <= 4; ++k)
            if (At(i + k) == 's')
                return i + k;
        return 0;
    }

    bool StartsSpecial(size_t i) const
    {
        const char c = At(i);
        if (EscapeAt(i))
            return false;
        if (IsOneOf(c, "$(*+?["))
            return true;
        if (c == '%')
            return IsOneOf(At(i + 1), "iqrswx") || CountedEndAt(i) != 0;
        if (c == '~')
            return IsOneOf(At(i + 1), "abcdh");
        return false;
    }

    std::string ReadLiteral()
    {
        std::string text;
        while (!AtEnd() && !StartsSpecial(m_i)) {
            if (const char escaped = EscapeAt(m_i)) {
                text += escaped;
                m_i += 2;
            } else {
                text += m_p[m_i++];
            }
        }
        return text;
    }

    // A trailing '*' or '+' makes a class open with minimum 0 or 1.
    void ReadClassRun(std::vector<Entry>& out, std::string_view set)
    {
        if (At(m_i) == '*' || At(m_i) == '+') {
            out.push_back(MakeSetRun(set, At(m_i) == '+' ? 1 : 0, true));
            ++m_i;
        } else {
            out.push_back(MakeSetRun(set, 1, false));
        }
    }

    void ReadSpecial(std::vector<Entry>& out)
    {
        const char c = m_p[m_i];
        switch (c) {
        case '$':
            ++m_i;
            out.push_back(MakeOptional("\r"));
            out.push_back(MakeLiteral("\n", false));
            return;
        case '(': {
            const size_t close = m_p.find(')', m_i + 1);
            const size_t end = close == std::string_view::npos ? m_p.size() : close;
            out.push_back(MakeOptional(std::string(m_p.substr(m_i + 1, end - m_i - 1))));
            m_i = close == std::string_view::npos ? m_p.size() : close + 1;
            return;
        }
        case '*':
        case '+':
            ++m_i;
            out.push_back(MakeAnyRun(c == '+' ? 1 : 0, true));
            return;
        case '?':
            ++m_i;
            out.push_back(MakeAnyRun(1, false));
            return;
        case '[': {
            std::string set;
            ++m_i;
            while (!AtEnd() && m_p[m_i] != ']') {
                if (m_p[m_i] == '~' && At(m_i + 1) == ']') {
                    set += ']';
                    m_i += 2;
                } else {
                    set += m_p[m_i++];
                }
            }
            if (!AtEnd())
                ++m_i;  // the closing bracket
            ReadClassRun(out, set);
            return;
        }
        case '~': {
            const char cls = m_p[m_i + 1];
            m_i += 2;
            switch (cls) {
            case 'd': ReadClassRun(out, kDigitSet); return;
            case 'a': ReadClassRun(out, kWordSet); return;
            case 'c': ReadClassRun(out, kLetterSet); return;
            case 'h': ReadClassRun(out, kHexSet); return;
            default: ReadClassRun(out, kBlankSet); return;
            }
        }
        default:  // '%'
            ReadPercent(out);
            return;
        }
    }

    void ReadPercent(std::vector<Entry>& out)
    {
        const char kind = At(m_i + 1);
        if (IsOneOf(kind, "iqrswx")) {
            m_i += 2;
            switch (kind) {
            case 'i':
                out.push_back(MakeOptional("-"));
                out.push_back(MakeSetRun(kDigitSet, 1, true));
                return;
            case 'r':
                out.push_back(MakeOptional("-"));
                out.push_back(MakeSetRun(kDigitSet, 1, true));
                out.push_back(MakeOptional("."));
                out.push_back(MakeSetRun(kDigitSet, 0, true));
                return;
            case 'x': out.push_back(MakeSetRun(kHexSet, 1, true)); return;
            case 'w': out.push_back(MakeSetRun(kWordSet, 1, true)); return;
            case 'q':
                out.push_back(MakeLiteral("\"", false));
                out.push_back(MakeAnyRun(0, true));
                out.push_back(MakeLiteral("\"", false));
                return;
            default:  // 's'
                out.push_back(MakeAnyRun(1, false, false));
                return;
            }
        }
        // Counted form: the count's leading decimal digits; anything else in
        // it is ignored, so "%ab s" counts 0.
        const size_t end = CountedEndAt(m_i);
        int count = 0;
        for (size_t k = m_i + 1; k < end && ascii::IsDigit(m_p[k]); ++k)
            count = count * 10 + (m_p[k] - '0');
        m_i = end + 1;
        out.push_back(MakeAnyRun(count, false, false));
    }

    std::string_view m_p;
    bool m_caseSensitive;
    size_t m_i = 0;
};

bool IsAnyRun(const Entry& e)
{
    return e.type == Entry::FixedAnyRun || e.type == Entry::OpenAnyRun;
}

bool IsSetRun(const Entry& e)
{
    return e.type == Entry::FixedSetRun || e.type == Entry::OpenSetRun;
}

bool CanMerge(const Entry& a, const Entry& b)
{
    if (!a.mergeable || !b.mergeable)
        return false;
    if (a.type == Entry::Literal && b.type == Entry::Literal)
        return true;
    if (IsAnyRun(a) && IsAnyRun(b))
        return true;
    return IsSetRun(a) && IsSetRun(b) && a.text == b.text;
}

void MergeInto(Entry& a, const Entry& b)
{
    if (a.type == Entry::Literal) {
        a.text += b.text;
        a.length = a.text.GetLength();
        // Letters only come from the pattern's own literals, which all carry
        // the matcher's flag; the literals of composite elements hold none.
        a.literalCaseSensitive = a.literalCaseSensitive || b.literalCaseSensitive;
        return;
    }
    a.length += b.length;
    a.repeat = a.repeat || b.repeat;
    const bool any = IsAnyRun(a);
    a.type = a.repeat ? (any ? Entry::OpenAnyRun : Entry::OpenSetRun)
                      : (any ? Entry::FixedAnyRun : Entry::FixedSetRun);
}

}  // namespace

// ---------------------------------------------------------------------------

COSPWildcardMatchBase::COSPWildcardMatchBase(const char* pattern, BOOL caseSensitive)
    : m_pattern(pattern), m_caseSensitive(caseSensitive)
{
}

void COSPWildcardMatchBase::SetPattern(const char* pattern)
{
    m_pattern = CString(pattern);
}

BOOL COSPWildcardMatchBase::IsEmpty() const
{
    return m_pattern.IsEmpty();
}

CString COSPWildcardMatchBase::GetPattern() const
{
    return m_pattern;
}

// ---------------------------------------------------------------------------

COSPWildcardQuickMatch::COSPWildcardQuickMatch(const char* pattern, BOOL caseSensitive)
    : COSPWildcardMatchBase(pattern, caseSensitive)
{
    COSPWildcardQuickMatch::SetCaseSensitive(caseSensitive);
}

void COSPWildcardQuickMatch::SetPattern(const char* pattern)
{
    COSPWildcardMatchBase::SetPattern(pattern);
    const std::string& p = m_pattern.str();
    const size_t firstStar = p.find('*');
    if (p == "*") {
        m_mode = Everything;
        m_piece.Empty();
    } else if (firstStar == std::string::npos) {
        m_mode = Exact;
        m_piece = m_pattern;
    } else if (firstStar > 0) {
        m_mode = Prefix;
        m_piece = CString(p.substr(0, firstStar));
    } else {
        const std::string rest = p.substr(1);
        const size_t nextStar = rest.find('*');
        m_mode = nextStar == std::string::npos ? Suffix : Contains;
        m_piece = CString(rest.substr(0, nextStar));
    }
    m_pieceLength = m_piece.GetLength();
}

void COSPWildcardQuickMatch::SetCaseSensitive(BOOL caseSensitive)
{
    m_caseSensitive = caseSensitive;
    const CString pattern = m_pattern;
    SetPattern(pattern);
}

BOOL COSPWildcardQuickMatch::Match(const char* text)
{
    const std::string_view subject = text ? text : "";
    if (m_pieceLength == 0)
        return m_mode == Everything || subject.empty();
    const std::string_view piece = m_piece.str();
    const bool caseSensitive = m_caseSensitive != FALSE;
    switch (m_mode) {
    case Prefix:
        return subject.size() >= piece.size() &&
               SameText(subject.substr(0, piece.size()), piece, caseSensitive);
    case Suffix:
        return subject.size() >= piece.size() &&
               SameText(subject.substr(subject.size() - piece.size()), piece, caseSensitive);
    case Contains:
        for (size_t at = 0; at + piece.size() <= subject.size(); ++at)
            if (SameText(subject.substr(at, piece.size()), piece, caseSensitive))
                return TRUE;
        return FALSE;
    default:
        return SameText(subject, piece, caseSensitive);
    }
}

// ---------------------------------------------------------------------------

COSPWildcardMatch::COSPWildcardMatch(const char* pattern, BOOL caseSensitive)
    : COSPWildcardMatchBase(pattern, caseSensitive)
{
    COSPWildcardMatch::SetCaseSensitive(caseSensitive);
}

void COSPWildcardMatch::SetPattern(const char* pattern)
{
    COSPWildcardMatchBase::SetPattern(pattern);
    Compile();
}

void COSPWildcardMatch::SetCaseSensitive(BOOL caseSensitive)
{
    m_caseSensitive = caseSensitive;
    const CString pattern = m_pattern;
    SetPattern(pattern);
}

void COSPWildcardMatch::Compile()
{
    m_elements.clear();
    PatternReader reader(m_pattern.str(), m_caseSensitive != FALSE);
    while (!reader.AtEnd()) {
        const int position = static_cast<int>(reader.Position());
        Token token = reader.Next();
        for (Entry& element : token.elements) {
            element.sourcePosition = position;
            m_elements.push_back(std::move(element));
        }
    }
    MergeElements();
    m_sets.assign(m_elements.size(), {});
    for (size_t k = 0; k < m_elements.size(); ++k)
        if (IsSetRun(m_elements[k]))
            for (char c : m_elements[k].text.str())
                m_sets[k].set(static_cast<unsigned char>(c));
}

void COSPWildcardMatch::MergeElements()
{
    // Merging a pair never makes an earlier pair mergeable that was not
    // before, so one pass that keeps merging into the last kept element
    // gives the same list as rescanning from the start after each merge.
    std::vector<Entry> merged;
    for (Entry& element : m_elements) {
        if (!merged.empty() && CanMerge(merged.back(), element))
            MergeInto(merged.back(), element);
        else
            merged.push_back(std::move(element));
    }
    m_elements = std::move(merged);
}

BOOL COSPWildcardMatch::Match(const char* text)
{
    const char* subject = text ? text : "";
    return Search(subject, static_cast<int>(std::strlen(subject)));
}

// Depth-first search over the elements, shortest attempt first. A state is
// an element index with a text offset: "element k starts at o" (start
// states) or "open run k currently ends at p and may still grow" (grow
// states). Whether such a state can reach the end of the text depends only
// on the state itself, so every failed state is remembered and never
// explored twice; this keeps the work proportional to elements x text length
// without changing which match is found first.
BOOL COSPWildcardMatch::Search(const char* text, int textLength)
{
    const size_t n = static_cast<size_t>(textLength);
    const size_t count = m_elements.size();
    if (count == 0)
        return n == 0;

    const size_t width = n + 1;
    std::vector<bool> deadStart(count * width);
    std::vector<bool> deadGrow(count * width);

    struct Frame {
        size_t start = 0;
        size_t end = 0;
        size_t firstEnd = 0;
        bool optionalTaken = false;
    };
    std::vector<Frame> frames(count);

    auto inSet = [&](size_t k, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (!m_sets[k].test(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    };
    auto literalAt = [&](const Entry& e, size_t at, bool caseSensitive) {
        const size_t length = static_cast<size_t>(e.length);
        return at + length <= n &&
               SameText(std::string_view(text + at, length), e.text.str(), caseSensitive);
    };

    size_t k = 0;
    size_t offset = 0;
    bool entering = true;
    for (;;) {
        if (entering) {
            if (k == count) {
                if (offset == n)
                    break;  // matched
                entering = false;
                continue;
            }
            if (deadStart[k * width + offset]) {
                entering = false;
                continue;
            }
            const Entry& e = m_elements[k];
            const size_t length = static_cast<size_t>(e.length);
            bool fits = true;
            size_t end = offset;
            switch (e.type) {
            case Entry::Literal:
                fits = literalAt(e, offset, e.literalCaseSensitive != FALSE);
                end = offset + length;
                break;
            case Entry::OptionalLiteral:
                break;  // the empty attempt comes first
            default:
                end = offset + length;
                fits = end <= n && (IsAnyRun(e) || inSet(k, offset, end));
                if (fits && e.repeat)
                    fits = !deadGrow[k * width + end];
                break;
            }
            if (!fits) {
                deadStart[k * width + offset] = true;
                entering = false;
                continue;
            }
            frames[k] = Frame{offset, end, end, false};
            ++k;
            offset = end;
            continue;
        }

        // Backtracking: the elements behind k-1 failed; element k-1 grows.
        if (k == 0)
            return FALSE;
        --k;
        Frame& f = frames[k];
        const Entry& e = m_elements[k];
        if (e.type == Entry::OptionalLiteral && !f.optionalTaken && literalAt(e, f.start, true)) {
            f.optionalTaken = true;
            f.end = f.start + static_cast<size_t>(e.length);
            offset = f.end;
            ++k;
            entering = true;
            continue;
        }
        if (e.repeat) {
            const size_t p = f.end;
            const bool canGrow = p < n && (IsAnyRun(e) || inSet(k, p, p + 1)) &&
                                 !deadGrow[k * width + p + 1];
            if (canGrow) {
                f.end = p + 1;
                offset = f.end;
                ++k;
                entering = true;
                continue;
            }
            for (size_t q = f.firstEnd; q <= p; ++q)
                deadGrow[k * width + q] = true;
        }
        deadStart[k * width + f.start] = true;
    }

    for (size_t i = 0; i < count; ++i) {
        Entry& e = m_elements[i];
        e.matchStart = static_cast<int>(frames[i].start);
        e.matchLength = static_cast<int>(frames[i].end - frames[i].start);
        if (m_recordMatches)
            e.matchedText = CString(text + frames[i].start, e.matchLength);
    }
    return TRUE;
}

int COSPWildcardMatch::GetMatchedTexts(const char* text, std::initializer_list<CString*> outputs)
{
    const BOOL wasRecording = m_recordMatches;
    m_recordMatches = TRUE;  // the pieces are what the caller asks for
    const BOOL matched = Match(text);
    m_recordMatches = wasRecording;
    if (!matched)
        return 0;
    int written = 0;
    auto output = outputs.begin();
    for (const Entry& e : m_elements) {
        if (output == outputs.end() || *output == nullptr)
            break;
        if (e.type != Entry::Literal) {
            **output = e.matchedText;
            ++written;
        }
        ++output;
    }
    return written;
}

CString COSPWildcardMatch::GetMatchedText(int index, BOOL includeLiterals) const
{
    int counted = 0;
    for (const Entry& e : m_elements) {
        if (e.type == Entry::Literal && !includeLiterals)
            continue;
        if (counted == index)
            return e.matchedText;
        ++counted;
    }
    return CString();
}

const COSPWildcardMatchEntry* COSPWildcardMatch::GetElement(int index) const
{
    if (index < 0 || index >= GetElementCount())
        return nullptr;
    return &m_elements[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------

BOOL OSPHasQuickWildcard(const char* text)
{
    return text && std::strchr(text, '*') != nullptr;
}

BOOL OSPHasWildcardElements(const char* text)
{
    if (!text)
        return FALSE;
    PatternReader reader(text, true);
    while (!reader.AtEnd())
        if (!reader.Next().literal)
            return TRUE;
    return FALSE;
}
