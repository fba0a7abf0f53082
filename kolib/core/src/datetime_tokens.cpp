/*
 * Turns date-time text into a flat TokenList, with one scanner per format, all of them built on a
 * Cursor that walks the caller's characters forward without copying them. ScanGeneral splits by
 * character class alone, while the fixed-layout scanners cut digits by width and add some
 * separators the text left out, so the grammar sees fewer variants. A scanner that stops early
 * returns the tokens gathered so far. The failed flag is set where a field, fraction or zone was
 * begun but is malformed, so a short list with failed unset is a normal result that the consumer
 * has to judge.
 */
#include "datetime_tokens.h"

#include "hash_name.h"

namespace Vu::DateTimeText {
namespace {

// A word is recognised by its hash alone; its letters are not compared afterwards. The value is 0
// for kinds that carry none.
struct Keyword {
    uint32_t hash;
    TokenKind kind;
    int value;
};

// "May" is both the full and the short month name, so it is listed once. The search takes the
// first entry with a matching hash.
constexpr Keyword kKeywords[] = {
    {ko::hash_name("T"), TokenKind::T, 0},
    {ko::hash_name("AM"), TokenKind::AM, 0},
    {ko::hash_name("A"), TokenKind::AM, 0},
    {ko::hash_name("PM"), TokenKind::PM, 0},
    {ko::hash_name("P"), TokenKind::PM, 0},
    {ko::hash_name("Z"), TokenKind::Z, 0},
    {ko::hash_name("GMT"), TokenKind::GMT, 0},
    {ko::hash_name("Sunday"), TokenKind::DayName, 0},
    {ko::hash_name("Monday"), TokenKind::DayName, 1},
    {ko::hash_name("Tuesday"), TokenKind::DayName, 2},
    {ko::hash_name("Wednesday"), TokenKind::DayName, 3},
    {ko::hash_name("Thursday"), TokenKind::DayName, 4},
    {ko::hash_name("Friday"), TokenKind::DayName, 5},
    {ko::hash_name("Saturday"), TokenKind::DayName, 6},
    {ko::hash_name("Sun"), TokenKind::DayName, 0},
    {ko::hash_name("Mon"), TokenKind::DayName, 1},
    {ko::hash_name("Tue"), TokenKind::DayName, 2},
    {ko::hash_name("Wed"), TokenKind::DayName, 3},
    {ko::hash_name("Thu"), TokenKind::DayName, 4},
    {ko::hash_name("Fri"), TokenKind::DayName, 5},
    {ko::hash_name("Sat"), TokenKind::DayName, 6},
    {ko::hash_name("January"), TokenKind::MonthName, 1},
    {ko::hash_name("February"), TokenKind::MonthName, 2},
    {ko::hash_name("March"), TokenKind::MonthName, 3},
    {ko::hash_name("April"), TokenKind::MonthName, 4},
    {ko::hash_name("May"), TokenKind::MonthName, 5},
    {ko::hash_name("June"), TokenKind::MonthName, 6},
    {ko::hash_name("July"), TokenKind::MonthName, 7},
    {ko::hash_name("August"), TokenKind::MonthName, 8},
    {ko::hash_name("September"), TokenKind::MonthName, 9},
    {ko::hash_name("October"), TokenKind::MonthName, 10},
    {ko::hash_name("November"), TokenKind::MonthName, 11},
    {ko::hash_name("December"), TokenKind::MonthName, 12},
    {ko::hash_name("Jan"), TokenKind::MonthName, 1},
    {ko::hash_name("Feb"), TokenKind::MonthName, 2},
    {ko::hash_name("Mar"), TokenKind::MonthName, 3},
    {ko::hash_name("Apr"), TokenKind::MonthName, 4},
    {ko::hash_name("Jun"), TokenKind::MonthName, 6},
    {ko::hash_name("Jul"), TokenKind::MonthName, 7},
    {ko::hash_name("Aug"), TokenKind::MonthName, 8},
    {ko::hash_name("Sep"), TokenKind::MonthName, 9},
    {ko::hash_name("Oct"), TokenKind::MonthName, 10},
    {ko::hash_name("Nov"), TokenKind::MonthName, 11},
    {ko::hash_name("Dec"), TokenKind::MonthName, 12},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The comma counts as a blank, so "Sun, 06 Nov" needs no comma token.
bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

// Points into the caller's text, which must outlive the cursor. The text need not end in a zero,
// so reads have to stay below m_end.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool AtEnd() const { return m_p == m_end; }
    // Past the end this gives '\0', which is no digit, letter, sign or separator, so callers can
    // test the next character without asking AtEnd first.
    char Peek(int ahead = 0) const { return m_end - m_p > ahead ? m_p[ahead] : '\0'; }
    // Not checked against the end: callers move only over characters they have already seen
    // through Peek.
    void Advance(int n = 1) { m_p += n; }
    void SkipBlanks()
    {
        while (m_p != m_end && IsBlank(*m_p))
            ++m_p;
    }

    // A number of exactly `count` digits, or false with nothing consumed.
    bool ReadDigits(int count, Token& token)
    {
        // Every digit is checked before the cursor moves, which leaves cursor and token untouched
        // on failure. A digit after the field is not looked at: four digits of "20240131" give
        // 2024 and leave "0131".
        for (int i = 0; i < count; ++i)
            if (!IsDigit(Peek(i)))
                return false;
        token = NumberOf(m_p, m_p + count);
        m_p += count;
        return true;
    }

    // A run of digits (none: false).
    bool ReadDigitRun(Token& token)
    {
        const char* start = m_p;
        while (m_p != m_end && IsDigit(*m_p))
            ++m_p;
        if (m_p == start)
            return false;
        token = NumberOf(start, m_p);
        return true;
    }

    // One token of the general tokenizer, at a non-blank position.
    Token ReadToken()
    {
        Token token;
        // Reads without an end check, so callers must skip blanks and test AtEnd first.
        const char c = *m_p;
        if (IsDigit(c)) {
            ReadDigitRun(token);
            return token;
        }
        if (IsLetter(c)) {
            const char* start = m_p;
            // The whole run of letters is looked up as one word: "10PM" splits into a number and
            // PM, but letters that touch are never divided.
            while (m_p != m_end && IsLetter(*m_p))
                ++m_p;
            const uint32_t hash = ko::hash_name(start, m_p);
            for (const Keyword& k : kKeywords)
                if (k.hash == hash) {
                    token.kind = k.kind;
                    token.value = k.value;
                    return token;
                }
            token.kind = TokenKind::Error;
            return token;
        }
        // Consumed before it is classified, so an unknown character is passed over even though it
        // yields Error.
        ++m_p;
        switch (c) {
        case '/': token.kind = TokenKind::Slash; break;
        case ':': token.kind = TokenKind::Colon; break;
        case '.': token.kind = TokenKind::Dot; break;
        case '+': token.kind = TokenKind::Plus; break;
        case '-': token.kind = TokenKind::Minus; break;
        default: token.kind = TokenKind::Error; break;
        }
        return token;
    }

    // The general tokenizer on the rest of the text; stops at the first error.
    void ScanRest(TokenList& tokens)
    {
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                return;
            const Token token = ReadToken();
            // The Error token is not added and failed stays unset: "2024/01/31 #" yields the five
            // tokens of the date.
            if (token.kind == TokenKind::Error)
                return;
            tokens.Add(token);
        }
    }

private:
    // Reads the same digits in two ways, since only the grammar knows whether they follow a dot.
    // "25" gives value 25 and, as a fraction of a second, 2500000 ticks; "05" gives value 5 and
    // 500000 ticks.
    static Token NumberOf(const char* begin, const char* end)
    {
        Token token;
        token.kind = TokenKind::Number;
        constexpr int64_t kSaturated = 1000000000000000000;  // 10^18
        uint32_t fraction = 0;
        for (const char* p = begin; p != end; ++p) {
            const int digit = *p - '0';
            // Testing before the multiplication keeps the value within int64_t: below 10^17 the
            // result is at most 10^18 - 1. Once a further digit saturates it, the value stays at
            // 10^18.
            if (token.value < kSaturated / 10)
                token.value = token.value * 10 + digit;
            else
                token.value = kSaturated;
            // Seven digits make at most 9999999, which fits uint32_t; the digit count goes on past
            // seven.
            if (token.digits < 7)
                fraction = fraction * 10 + static_cast<uint32_t>(digit);
            ++token.digits;
        }
        // More than seven digits: the value keeps 100-ns resolution, the rest is cut.
        for (int i = token.digits; i < 7; ++i)
            fraction *= 10;
        token.fraction = fraction;
        return token;
    }

    const char* m_p;
    const char* m_end;
};

Cursor Start(std::string_view text)
{
    Cursor cursor(text);
    cursor.SkipBlanks();
    return cursor;
}

// Accepts "Z", "+0100" and "+01:00"; the last two give the same tokens: Plus, 1, Colon, 0. Text
// without a zone adds nothing and is no failure. After a sign both pairs are required, so "+01"
// sets failed, with the sign and hours already in the list.
void AddZone(Cursor& c, TokenList& tokens)
{
    const char z = c.Peek();
    if (z == 'Z' || z == 'z') {
        c.Advance();
        tokens.Add(TokenKind::Z);
        return;
    }
    if (z != '+' && z != '-')
        return;
    c.Advance();
    tokens.Add(z == '+' ? TokenKind::Plus : TokenKind::Minus);
    Token hours, minutes;
    if (!c.ReadDigits(2, hours)) {
        tokens.failed = true;
        return;
    }
    tokens.Add(hours);
    if (c.Peek() == ':')
        c.Advance();
    if (!c.ReadDigits(2, minutes)) {
        tokens.failed = true;
        return;
    }
    tokens.Add(TokenKind::Colon);
    tokens.Add(minutes);
}

// A number of exactly `count` digits added; false (nothing added) without one.
bool AddNumber(Cursor& c, TokenList& tokens, int count)
{
    Token number;
    if (!c.ReadDigits(count, number))
        return false;
    tokens.Add(number);
    return true;
}

// Up to `most` two-digit fields added while digits follow; false (failed set)
// for a field of one digit.
bool AddTwoDigitFields(Cursor& c, TokenList& tokens, int most)
{
    Token number;
    // Stops quietly at a non-digit or after `most` fields. An odd digit count fails: "011" gives
    // 1, then a lone digit.
    for (int field = 0; field < most && IsDigit(c.Peek()); ++field) {
        if (!c.ReadDigits(2, number)) {
            tokens.failed = true;  // a field of one digit
            return false;
        }
        tokens.Add(number);
    }
    return true;
}

// A '.' and its digits added when a dot follows; false (failed set) for a dot
// without digits.
bool AddFraction(Cursor& c, TokenList& tokens)
{
    if (c.Peek() != '.')
        return true;
    c.Advance();
    Token number;
    if (!c.ReadDigitRun(number)) {
        tokens.failed = true;
        return false;
    }
    tokens.Add(TokenKind::Dot);
    tokens.Add(number);
    return true;
}

}  // namespace

// Never sets failed; unreadable text just ends the list.
TokenList ScanGeneral(std::string_view text)
{
    TokenList tokens;
    Cursor c = Start(text);
    c.ScanRest(tokens);
    return tokens;
}

TokenList ScanIso8601(std::string_view text)
{
    TokenList tokens;
    Cursor c = Start(text);
    // Without a four-digit year the list comes back empty and failed stays unset.
    if (!AddNumber(c, tokens, 4))
        return tokens;
    Token number;
    for (int field = 0; field < 2; ++field) {
        // The date may stop after the year or the month and still be followed by a time, as in
        // "2024-01T10".
        if (c.Peek() == 'T' || c.Peek() == 't')
            break;
        const bool dash = c.Peek() == '-';
        // Offset of the first digit, so both digits are checked before the dash is consumed.
        const int at = dash ? 1 : 0;
        if (!IsDigit(c.Peek(at)) || !IsDigit(c.Peek(at + 1))) {
            // A dash promises a field, so a missing one is a failure; without a dash the date
            // simply ends here.
            if (dash)
                tokens.failed = true;
            break;
        }
        c.Advance(at);
        // Cannot fail, as both digits were seen above. "20240131" and "2024-01-31" both become
        // 2024, Minus, 1, Minus, 31.
        c.ReadDigits(2, number);
        // Basic form: the missing separators are supplied.
        tokens.Add(TokenKind::Minus);
        tokens.Add(number);
    }
    if (c.Peek() != 'T' && c.Peek() != 't')
        return tokens;  // without a time the rest is ignored
    c.Advance();
    tokens.Add(TokenKind::T);
    if (!AddNumber(c, tokens, 2))
        return tokens;
    // Counts the hour already read. It reaches 3 only after the seconds, so a fraction is read
    // only there, while a zone may already follow the hour, as in "T10Z".
    int timeFields = 1;
    for (; timeFields < 3; ++timeFields) {
        const char next = c.Peek();
        if (next == '+' || next == '-' || next == 'Z' || next == 'z')
            break;
        const bool colon = next == ':';
        if (colon)
            c.Advance();
        if (!c.ReadDigits(2, number)) {
            if (colon)
                tokens.failed = true;
            // Text that ends after the hour or minutes leaves here, with failed unset unless a
            // colon was left open.
            return tokens;
        }
        tokens.Add(TokenKind::Colon);
        tokens.Add(number);
    }
    if (timeFields == 3 && !AddFraction(c, tokens))
        return tokens;
    AddZone(c, tokens);
    return tokens;
}

TokenList ScanDicomDateTime(std::string_view text)
{
    TokenList tokens;
    Cursor c = Start(text);
    // The fields are added as bare numbers without separators, so their position alone gives their
    // meaning. The fraction may follow any field, not just the last.
    if (!AddNumber(c, tokens, 4) || !AddTwoDigitFields(c, tokens, 5) || !AddFraction(c, tokens))
        return tokens;
    if (c.Peek() == '+' || c.Peek() == '-') {
        const char sign = c.Peek();
        c.Advance();
        Token hours, minutes;
        // The sign is held back until both pairs are read, so a malformed offset adds no tokens. A
        // colon between the pairs is not accepted here.
        if (!c.ReadDigits(2, hours) || !c.ReadDigits(2, minutes)) {
            tokens.failed = true;
            return tokens;
        }
        tokens.Add(sign == '+' ? TokenKind::Plus : TokenKind::Minus);
        tokens.Add(hours);
        tokens.Add(TokenKind::Colon);
        tokens.Add(minutes);
    }
    return tokens;
}

// "103015.25" becomes 10, 30, 15, Dot, 25; minutes and seconds may be absent.
TokenList ScanDicomTime(std::string_view text)
{
    TokenList tokens;
    Cursor c = Start(text);
    if (AddNumber(c, tokens, 2) && AddTwoDigitFields(c, tokens, 2))
        AddFraction(c, tokens);
    return tokens;
}

// "Sun, 06 Nov 1994 08:49:37 GMT" becomes DayName, 6, MonthName 11, 1994, 8, Colon, 49, Colon, 37,
// GMT. The kinds of the month and year tokens are not checked here.
TokenList ScanRfc1123(std::string_view text)
{
    TokenList tokens;
    Cursor c = Start(text);
    // False both at the end of the text and at an unreadable token; either way the scan ends
    // without failed being set.
    auto next = [&](Token& token) {
        c.SkipBlanks();
        if (c.AtEnd())
            return false;
        token = c.ReadToken();
        return token.kind != TokenKind::Error;
    };
    Token token;
    if (!next(token))
        return tokens;
    tokens.Add(token);
    // The day name is optional; without one, the first token stands as the day of the month.
    if (token.kind == TokenKind::DayName) {
        if (!next(token) || token.kind != TokenKind::Number)
            return tokens;
        tokens.Add(token);
    }
    if (!next(token))  // month name
        return tokens;
    tokens.Add(token);
    if (!next(token))  // year
        return tokens;
    tokens.Add(token);
    c.SkipBlanks();
    if (c.AtEnd())
        return tokens;
    if (!c.ReadDigits(2, token))
        return tokens;
    tokens.Add(token);
    for (int field = 0; field < 2 && c.Peek() == ':'; ++field) {
        c.Advance();
        if (!c.ReadDigits(2, token)) {
            tokens.failed = true;
            return tokens;
        }
        tokens.Add(TokenKind::Colon);
        tokens.Add(token);
    }
    // One token at most is taken for the zone, and whatever follows it is left unread.
    if (next(token))  // the zone
        tokens.Add(token);
    return tokens;
}

TokenList ScanNumericDate(std::string_view text)
{
    TokenList tokens;
    Cursor c = Start(text);
    Token number;
    if (c.ReadDigitRun(number)) {
        tokens.Add(number);
        for (int field = 0; field < 2; ++field) {
            const char separator = c.Peek();
            // A separator is taken only with a digit behind it; otherwise it is left for ScanRest,
            // which turns '-' into Minus.
            if ((separator != '/' && separator != '-') || !IsDigit(c.Peek(1)))
                break;
            c.Advance();
            c.ReadDigitRun(number);
            // Both separators become Slash, so "31-01-2024" and "31/01/2024" give the same tokens.
            tokens.Add(TokenKind::Slash);
            tokens.Add(number);
        }
    }
    // Reads the time and anything else, or the whole text when it does not start with a digit.
    c.ScanRest(tokens);
    return tokens;
}

}  // namespace Vu::DateTimeText
