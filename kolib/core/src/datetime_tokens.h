// Tokens of date-time text and the scanners that produce them.
#pragma once

#include <cstdint>
#include <string_view>

namespace Vu::DateTimeText {

enum class TokenKind : uint8_t {
    Number, Slash, Colon, Dot, T, AM, PM, Z, GMT, Plus, Minus, DayName, MonthName, Error
};

struct Token {
    TokenKind kind = TokenKind::Error;
    int64_t value = 0;     // number (saturated), day 0-6 or month 1-12
    int digits = 0;        // digit count of a number
    uint32_t fraction = 0; // a number read as the digits of a fraction, in ticks
};

class TokenList {
public:
    static constexpr int kCapacity = 24;

    // Tokens past the 24th are dropped.
    void Add(const Token& token)
    {
        if (m_count < kCapacity)
            m_tokens[m_count++] = token;
    }
    void Add(TokenKind kind)
    {
        Token t;
        t.kind = kind;
        Add(t);
    }
    int Count() const { return m_count; }
    const Token& operator[](int i) const { return m_tokens[i]; }
    bool Is(int i, TokenKind kind) const { return i >= 0 && i < m_count && m_tokens[i].kind == kind; }

    // Set by a scanner that met text the format cannot hold.
    bool failed = false;

private:
    Token m_tokens[kCapacity];
    int m_count = 0;
};

// Scanners by format number; leading blanks and commas are skipped first.
TokenList ScanGeneral(std::string_view text);
TokenList ScanIso8601(std::string_view text);
TokenList ScanDicomDateTime(std::string_view text);
TokenList ScanDicomTime(std::string_view text);
TokenList ScanRfc1123(std::string_view text);
TokenList ScanNumericDate(std::string_view text);

}  // namespace Vu::DateTimeText
