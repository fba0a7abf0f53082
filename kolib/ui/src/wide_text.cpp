/*
 * Holds and builds the UTF-16 texts of the dialogs. A WideText filled from UTF-8 or from a window
 * passes through Assign, which has Reserve pick the inline array or a heap block and then copies.
 * FormatText is separate: it copies plain characters and hands each % to Convert, which moves the
 * format pointer and the shared argument list forward together, so one refused conversion ends the
 * whole text.
 */
#include "wide_text.h"

#include <QtCore/QStringDecoder>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "window_text.h"

namespace Vu {

WideText::WideText(const KoString* text) noexcept
{
    m_inline[0] = u'\0';
    if (!text || !text->data || !text->length)
        return;
    // Stateless makes a sequence cut off at the end of the text an error instead of input kept for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString wide = decoder.decode(QByteArrayView(text->data, static_cast<qsizetype>(text->length)));
    if (decoder.hasError())
        return;
    // The length counts UTF-16 units, so a character outside the basic plane takes two of the 64
    // inline places.
    Assign(reinterpret_cast<const char16_t*>(wide.utf16()), static_cast<size_t>(wide.size()));
}

void WideText::ReadWindowText(HWND window) noexcept
{
    try {
        const std::u16string text = GetWindowText(window);
        if (text.empty()) {
            // Free leaves m_length alone, so it is reset next to it.
            Free();
            m_length = 0;
            return;
        }
        Assign(text.data(), text.size());
    } catch (...) {
    }
}

bool WideText::Reserve(size_t length) noexcept
{
    // 64 units and the terminator just fit the inline array. 65 units need a block of 66, or 132
    // bytes.
    if (length <= kInline) {
        Free();
        return true;
    }
    void* block = OnHeap() ? std::realloc(m_text, (length + 1) * sizeof(char16_t))
                           : std::malloc((length + 1) * sizeof(char16_t));
    // A failed realloc leaves the old block valid and m_text still pointing to it, so Assign can
    // free it.
    if (!block)
        return false;
    m_text = static_cast<char16_t*>(block);
    return true;
}

// The source must not lie in this object's own buffer: Reserve may free or move that before the
// copy. When there is no memory the text becomes empty.
void WideText::Assign(const char16_t* text, size_t length) noexcept
{
    if (!Reserve(length)) {
        Free();
        m_length = 0;
        return;
    }
    std::memcpy(m_text, text, length * sizeof(char16_t));
    m_text[length] = u'\0';
    m_length = length;
}

// Puts the object back on its inline array, so a second call frees nothing.
void WideText::Free() noexcept
{
    if (OnHeap())
        std::free(m_text);
    m_text = m_inline;
    m_inline[0] = u'\0';
}

namespace {

constexpr size_t kMaximum = 1024;

QString FromUtf16(const char16_t* text, int precision)
{
    if (!text)
        return QStringLiteral("(null)");
    // A negative precision sets no limit; precision 3 takes "abc" from "abcdef".
    qsizetype length = 0;
    while (text[length] && (precision < 0 || length < precision))
        ++length;
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// One conversion: flags, width and precision as printf has them; the
// argument read by the length modifier and the conversion.
bool Convert(const char16_t*& at, va_list& arguments, QString& out)
{
    std::string spec = "%";
    const char16_t* p = at + 1;
    // The test below 0x80 is needed because the cast keeps the low byte only: U+012B would pass
    // for '+'.
    while (*p && std::strchr("-+ #0", static_cast<char>(*p)) && *p < 0x80)
        spec += static_cast<char>(*p++);
    // Holds a width given by * only. Digits in the format go straight into the spec, which is why
    // the string case reads them back from there.
    int width = -1;
    if (*p == u'*') {
        width = va_arg(arguments, int);
        ++p;
    } else {
        while (*p >= u'0' && *p <= u'9')
            spec += static_cast<char>(*p++);
    }
    int precision = -1;
    if (*p == u'.') {
        ++p;
        // A dot without digits means precision 0; a negative * precision counts as none given.
        precision = 0;
        if (*p == u'*') {
            precision = va_arg(arguments, int);
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9')
                precision = precision * 10 + (*p++ - u'0');
        }
    }
    if (width >= 0)
        spec += std::to_string(width);
    if (precision >= 0)
        spec += "." + std::to_string(precision);
    // Length: h, hh, l, ll, I64, z.
    int size = 0;  // 0 int, 1 long, 2 long long, -1 short / narrow
    bool narrow = false, wide = false;
    if (*p == u'h') {
        narrow = true;
        size = -1;
        ++p;
        if (*p == u'h')
            ++p;
    } else if (*p == u'l') {
        wide = true;
        size = 1;
        ++p;
        if (*p == u'l') {
            size = 2;
            ++p;
        }
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        size = 2;
        p += 3;
    } else if (*p == u'z') {
        size = 2;
        ++p;
    }
    const char16_t conversion = *p;
    // The format ended inside a conversion, as in "50%".
    if (!conversion)
        return false;
    // Moved on before the switch, so each successful return leaves the pointer behind the
    // conversion.
    at = p + 1;
    char buffer[512];
    switch (conversion) {
    case u'%':
        out += u'%';
        return true;
    case u's':
    case u'S': {
        // %s is UTF-16, %S and %hs narrow (UTF-8); %ls UTF-16.
        QString text;
        if ((conversion == u's' && !narrow) || (conversion == u'S' && wide)) {
            text = FromUtf16(va_arg(arguments, const char16_t*), precision);
        } else {
            const char* narrowText = va_arg(arguments, const char*);
            text = narrowText ? QString::fromUtf8(narrowText) : QStringLiteral("(null)");
            // Cut after decoding, so the precision counts UTF-16 units, not bytes.
            if (precision >= 0)
                text.truncate(precision);
        }
        const std::string left = spec.find('-') != std::string::npos ? "-" : "";
        int field = width;
        if (field < 0) {
            field = 0;
            // For "%-10.3s" the spec is "%-10.3": the loop skips the minus, collects 10 and stops
            // at the dot, so the precision is not taken for width.
            for (const char c : spec)
                if (c >= '0' && c <= '9')
                    field = field * 10 + (c - '0');
                else if (c == '.')
                    break;
        }
        if (text.size() < field)
            text = left.empty() ? text.rightJustified(field) : text.leftJustified(field);
        out += text;
        return true;
    }
    case u'c':
    case u'C': {
        // Narrow and wide characters both arrive promoted to int, so one read serves both.
        const int c = va_arg(arguments, int);
        out += (conversion == u'c' && !narrow) || (conversion == u'C' && wide) ? QChar(static_cast<char16_t>(c))
                                                                             : QChar(static_cast<uchar>(c));
        return true;
    }
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o': {
        const bool isSigned = conversion == u'd' || conversion == u'i';
        // Integers are widened and printed with ll whatever their size: "%05ld" becomes "%05lld".
        // Unsigned ones widen through their unsigned type, so %x of 0xFFFFFFFF gives eight digits,
        // not sixteen.
        spec += "ll";
        spec += static_cast<char>(conversion);
        long long value = 0;
        if (size == 2)
            value = va_arg(arguments, long long);
        else if (size == 1)
            value = isSigned ? va_arg(arguments, long) : static_cast<long long>(va_arg(arguments, unsigned long));
        else
            value = isSigned ? va_arg(arguments, int) : static_cast<long long>(va_arg(arguments, unsigned int));
        // Shorts arrive as int and are cut back here: %hu of 65537 prints 1.
        if (size == -1)
            value = isSigned ? static_cast<short>(value) : static_cast<unsigned short>(value);
        // The buffer bounds the result: "%600d" yields 511 characters.
        std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        out += QString::fromLatin1(buffer);
        return true;
    }
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
        spec += static_cast<char>(conversion);
        std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(arguments, double));
        out += QString::fromLatin1(buffer);
        return true;
    case u'p':
        // Sixteen uppercase hex digits with leading zeros, whatever flags or width were given.
        std::snprintf(buffer, sizeof buffer, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(arguments, void*))));
        out += QString::fromLatin1(buffer);
        return true;
    default:
        // %n and unknown conversions are refused: nothing is written through
        // an argument.
        return false;
    }
}

}  // namespace

std::u16string FormatText(const char16_t* format, ...) noexcept
{
    if (!format || !*format)
        return {};
    try {
        va_list arguments;
        va_start(arguments, format);
        QString out;
        bool ok = true;
        for (const char16_t* at = format; *at && ok;) {
            if (*at != u'%') {
                out += QChar(*at++);
                continue;
            }
            ok = Convert(at, arguments, out);
        }
        va_end(arguments);
        // Text converted before the refused part is discarded too.
        if (!ok)
            return {};
        if (static_cast<size_t>(out.size()) > kMaximum)
            out.truncate(static_cast<qsizetype>(kMaximum));
        return std::u16string(reinterpret_cast<const char16_t*>(out.utf16()), static_cast<size_t>(out.size()));
    } catch (...) {
        return {};
    }
}

}  // namespace Vu
