/*
 * Keeps a byte string in one std::string and gives it int lengths and indexes, with -1 for "not
 * found". Positions out of range are clamped, ignored or answered with an empty result, and a null
 * text is replaced or skipped before it is read. Left and Right cut through Mid, the ordering
 * operators go through Compare to CompareTexts, and the formatting calls all end in AppendFormatV.
 * GetBuffer and GetBufferSetLength hand out the string's own storage for direct writing;
 * ReleaseBuffer afterwards settles the length the text really has.
 */
#include "platform/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Changes the 26 ASCII letters only and asks no locale, so bytes above 127, such as those of a
// UTF-8 sequence, pass through unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsTrimSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// When low exceeds high the result is high, so callers pass a high that is not negative along with
// low 0.
int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

// Made at its length at once, not assigned into an empty string: records'
// texts become strings by the thousand in a query.
CString::CString(const char* text, int length)
    : m_text(text && length > 0 ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0)
{
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        m_text.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* text)
{
    // Null empties the string instead of reaching std::string, which must not be given a null
    // pointer.
    m_text = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch)
{
    m_text.assign(1, ch);
    return *this;
}

CString& CString::operator=(const std::string& text)
{
    m_text = text;
    return *this;
}

char CString::GetAt(int index) const
{
    // The index is checked while still signed; cast first, -1 would become a huge size_t. The
    // answer '\0' can also be a stored byte, so it does not by itself prove the index was out of
    // range.
    if (index < 0 || index >= GetLength())
        return '\0';
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength())
        m_text[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_text.push_back(ch);
    return *this;
}

CString& CString::operator+=(const std::string& text)
{
    m_text += text;
    return *this;
}

void CString::Append(const char* text, int length)
{
    if (text && length > 0)
        m_text.append(text, static_cast<size_t>(length));
}

int CString::Compare(const char* text) const { return CompareTexts(m_text.c_str(), text, false); }

int CString::CompareNoCase(const char* text) const { return CompareTexts(m_text.c_str(), text, true); }

// Returns exactly -1, 0 or 1, and treats null as an empty text. Both texts are read up to their
// first NUL, so bytes stored after an embedded NUL do not count here.
int CString::CompareTexts(const char* a, const char* b, bool noCase)
{
    a = a ? a : "";
    b = b ? b : "";
    if (!noCase) {
        const int r = std::strcmp(a, b);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
    for (;; ++left, ++right) {
        // Folding goes to lower case, which decides where the characters between 'Z' and 'a' sort:
        // "Z" against "_" gives 1 here (122 against 95), but -1 with case kept (90 against 95).
        // The cast to unsigned char puts bytes above 127 after ASCII, as strcmp does.
        const int l = static_cast<unsigned char>(AsciiLower(static_cast<char>(*left)));
        const int r = static_cast<unsigned char>(AsciiLower(static_cast<char>(*right)));
        if (l != r)
            return l < r ? -1 : 1;
        if (l == 0)
            return 0;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    // The start is settled first because the count's limit depends on it. For "hello", Mid(3, 10)
    // clamps the count to 2 and gives "lo"; Mid(9, 2) starts at 5 and gives an empty string. A
    // negative start becomes 0 without shortening the count, so Mid(-2, 3) gives "hel".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    // Clamped before the subtraction, so a count larger than the text gives the whole text and a
    // negative one gives an empty string.
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* charSet) const
{
    const size_t n = std::strspn(m_text.c_str(), charSet ? charSet : "");
    return CString(m_text.substr(0, n));
}

CString CString::SpanExcluding(const char* charSet) const
{
    const size_t n = std::strcspn(m_text.c_str(), charSet ? charSet : "");
    return CString(m_text.substr(0, n));
}

// Call repeatedly with the same `start`, beginning at 0, until it comes back as -1; an empty
// result with -1 means there are no more tokens. For "a,b" and "," the calls give "a" with start
// 2, "b" with start 4, then empty with -1. Runs of separators are skipped, so empty fields are not
// returned.
CString CString::Tokenize(const char* tokens, int& start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    const char* set = tokens ? tokens : "";
    // With no separators the rest is one token. `start` is left at the length, so the next call
    // ends the loop.
    if (*set == '\0') {
        CString rest = Mid(start);
        start = GetLength();
        return rest;
    }
    size_t pos = m_text.find_first_not_of(set, static_cast<size_t>(start));
    if (pos == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t end = m_text.find_first_of(set, pos);
    if (end == std::string::npos)
        end = m_text.size();
    // Steps over the separator that ended the token. After the last token this lies one past the
    // length, which the check at the top accepts as the end.
    start = static_cast<int>(end + 1);
    return CString(m_text.substr(pos, end - pos));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t pos = m_text.find(ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const
{
    // A start equal to the length is allowed here, unlike in the search for a character, because
    // an empty `sub` is found there.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t pos = m_text.find(sub, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    const size_t pos = m_text.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* charSet) const
{
    if (!charSet || !*charSet)
        return -1;
    const size_t pos = m_text.find_first_of(charSet);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (char& c : m_text)
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    return count;
}

// Builds the result beside the text and searches only the old text, so a replacement that contains
// `oldText` is not replaced again: "aba" with "a" to "aa" gives "aabaa" and 2. An empty `oldText`
// is turned away because it would match at each position without moving forward.
int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText)
        return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    std::string out;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        const size_t hit = m_text.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++count;
    }
    // Only now is the tail after the last hit copied and the result swapped in; without a hit the
    // text stays untouched.
    if (count) {
        out.append(m_text, pos, std::string::npos);
        m_text.swap(out);
    }
    return count;
}

int CString::Remove(char ch)
{
    const size_t before = m_text.size();
    // std::remove only moves the kept characters to the front; the erase then cuts off the
    // leftover tail.
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch)
{
    // An index past the end appends and a negative one inserts at the front. Both Insert forms
    // return the new length.
    index = Clamp(index, 0, GetLength());
    m_text.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    index = Clamp(index, 0, GetLength());
    if (text)
        m_text.insert(static_cast<size_t>(index), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength()) {
        // Limiting the count by subtraction avoids computing index + count, which could overflow
        // for a very large count.
        count = std::min(count, GetLength() - index);
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    }
    return GetLength();
}

CString& CString::MakeUpper()
{
    for (char& c : m_text)
        c = AsciiUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_text)
        c = AsciiLower(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

// The right end goes first, so the erase at the front has fewer characters to shift.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_text.size() && IsTrimSpace(m_text[i]))
        ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char target)
{
    size_t i = 0;
    while (i < m_text.size() && m_text[i] == target)
        ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* targets)
{
    if (!targets || !*targets)
        return *this;
    const size_t i = m_text.find_first_not_of(targets);
    // No position found means each character is a target, so the whole text goes.
    m_text.erase(0, i == std::string::npos ? m_text.size() : i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_text.size();
    while (n > 0 && IsTrimSpace(m_text[n - 1]))
        --n;
    m_text.resize(n);
    return *this;
}

CString& CString::TrimRight(char target)
{
    size_t n = m_text.size();
    while (n > 0 && m_text[n - 1] == target)
        --n;
    m_text.resize(n);
    return *this;
}

CString& CString::TrimRight(const char* targets)
{
    if (!targets || !*targets)
        return *this;
    const size_t i = m_text.find_last_not_of(targets);
    // The position found is that of the last character kept, hence the + 1: "ab--" trimmed of "-"
    // finds 1 and keeps 2.
    m_text.resize(i == std::string::npos ? 0 : i + 1);
    return *this;
}

void CString::Truncate(int length)
{
    // Only shortens; resize with a larger length would pad the text with NUL bytes.
    if (length >= 0 && length < GetLength())
        m_text.resize(static_cast<size_t>(length));
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    // Emptied before the arguments are read, so none of them may point into this string's own
    // text.
    m_text.clear();
    AppendFormatV(format, args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(const char* format, va_list args)
{
    if (!format)
        return;
    char stackBuffer[512];
    va_list copy;
    // Measuring uses up an argument list, and a long text is formatted a second time, so the first
    // pass works on a copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    if (needed < 0)
        return;
    // The count leaves out the terminating NUL, so 511 characters still fit the buffer and 512 do
    // not.
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        m_text.append(stackBuffer, static_cast<size_t>(needed));
        return;
    }
    const size_t old = m_text.size();
    // One extra byte makes room for the NUL that vsnprintf writes, and the last resize drops it
    // again. For 512 characters the text grows by 513 and ends 512 longer.
    m_text.resize(old + static_cast<size_t>(needed) + 1);
    std::vsnprintf(&m_text[old], static_cast<size_t>(needed) + 1, format, args);
    m_text.resize(old + static_cast<size_t>(needed));
}

// Growing fills with NUL bytes that count towards GetLength until ReleaseBuffer is called. The
// pointer holds only until a later change reallocates the text.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means "up to the first NUL": after GetBuffer(10) and writing "abc" with
    // its NUL, the length becomes 3. A length above the current one is ignored.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_text.c_str()));
    if (newLength <= GetLength())
        m_text.resize(static_cast<size_t>(newLength));
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

// Compares the full stored texts, embedded NULs included, whereas the forms taking a char pointer
// go through Compare and stop at the first NUL.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
