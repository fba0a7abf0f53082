// Ko::String: the client holder of one library string. It owns one reference
// to an owned string and never frees a borrowed reference header. Operations
// never throw; a failure leaves the result null with the cause recorded.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Ko/Error.h"
#include "Ko/String.h"

namespace Ko {

class String {
public:
    String() noexcept = default;
    String(std::nullptr_t) noexcept {}
    // An owned copy of the NUL-terminated text (null text: the null string).
    explicit String(const char* text) noexcept
    {
        if (text)
            Ko_CreateString(text, static_cast<UINT>(std::strlen(text)), &m_string);
    }
    String(const char* text, UINT length) noexcept { Ko_CreateString(text, length, &m_string); }
    explicit String(const std::string& text) noexcept : String(text.data(), static_cast<UINT>(text.size())) {}
    // Another owner of the string; a borrowed reference header is copied.
    explicit String(KoString* string) noexcept { Share(string); }
    String(const String& other) noexcept { Share(other.m_string); }
    String(String&& other) noexcept : m_string(other.m_string) { other.m_string = nullptr; }
    ~String() { Ko_FreeString(m_string); }

    // Takes over the caller's reference (an out argument's result).
    static String Attach(KoString* string) noexcept
    {
        String result;
        result.m_string = string;
        return result;
    }

    String& operator=(const String& other) noexcept
    {
        if (other.m_string != m_string) {
            KoString* old = m_string;
            m_string = nullptr;
            Ko_FreeString(old);
            Share(other.m_string);
        }
        return *this;
    }
    String& operator=(String&& other) noexcept
    {
        if (this != &other) {
            KoString* old = m_string;
            m_string = other.m_string;
            other.m_string = nullptr;
            Ko_FreeString(old);
        }
        return *this;
    }

    bool operator!() const noexcept { return m_string == nullptr; }
    KoString* Get() const noexcept { return m_string; }
    // Frees what is held and hands out the empty slot as an out argument.
    KoString** ReleaseAndGetAddressOf() noexcept
    {
        KoString* old = m_string;
        m_string = nullptr;
        Ko_FreeString(old);
        return &m_string;
    }

    // The text; "" for the null string, so callers never see a null pointer.
    const char* c_str() const noexcept { return m_string ? m_string->data : ""; }
    UINT GetLength() const noexcept { return m_string ? m_string->length : 0; }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    std::string ToStdString() const noexcept
    {
        std::string text;
        try {
            text.assign(c_str(), GetLength());
        } catch (...) {
            Ko_SetError(E_OUTOFMEMORY, nullptr);
        }
        return text;
    }

    // printf-style formatting; the null string when nothing is produced.
    __attribute__((format(printf, 1, 2))) static String Format(const char* format, ...) noexcept
    {
        String result;
        if (!format) {
            Ko_SetError(E_POINTER, nullptr);
            return result;
        }
        va_list arguments;
        va_start(arguments, format);
        va_list measuring;
        va_copy(measuring, arguments);
        const int length = std::vsnprintf(nullptr, 0, format, measuring);
        va_end(measuring);
        if (length > 0 && SUCCEEDED(Ko_AllocString(static_cast<UINT>(length), result.ReleaseAndGetAddressOf())) &&
            result.m_string)
            std::vsnprintf(result.m_string->data, static_cast<size_t>(length) + 1, format, arguments);
        va_end(arguments);
        return result;
    }

    // A new string of the first min(count, length) bytes; null stays null.
    String Left(UINT count) const noexcept
    {
        if (!m_string) {
            Ko_SetError(E_POINTER, nullptr);
            return String();
        }
        return String(m_string->data, count < m_string->length ? count : m_string->length);
    }

    // The pieces between separators, in order: a leading separator or two
    // adjacent ones give an empty piece, a trailing one adds none.
    std::vector<String> Split(char separator) const noexcept
    {
        std::vector<String> pieces;
        if (!m_string) {
            Ko_SetError(E_POINTER, nullptr);
            return pieces;
        }
        try {
            const char* text = m_string->data;
            const UINT length = m_string->length;
            UINT start = 0;
            for (UINT at = 0; at < length; ++at) {
                if (text[at] != separator)
                    continue;
                pieces.emplace_back(text + start, at - start);
                start = at + 1;
            }
            if (start < length)
                pieces.emplace_back(text + start, length - start);
        } catch (const std::bad_alloc&) {
            Ko_SetError(E_OUTOFMEMORY, nullptr);
            pieces.clear();
        }
        return pieces;
    }

    // A new string of both texts (a null side counts as empty).
    String operator+(const String& other) const noexcept
    {
        String result;
        if (m_string || other.m_string)
            Ko_ConcatenateString(m_string, other.m_string, result.ReleaseAndGetAddressOf());
        return result;
    }

    // Same object or both null: equal; one null: not; else the bytes up to
    // and including the first NUL.
    friend bool operator==(const String& first, const String& second) noexcept
    {
        if (first.m_string == second.m_string)
            return true;
        if (!first.m_string || !second.m_string)
            return false;
        return std::strcmp(first.m_string->data, second.m_string->data) == 0;
    }
    friend bool operator!=(const String& first, const String& second) noexcept { return !(first == second); }

private:
    void Share(KoString* string) noexcept
    {
        if (string)
            Ko_DuplicateString(string, &m_string);
    }

    KoString* m_string = nullptr;
};

// The text followed by the string, joined by the library (a null text or
// string counts as empty).
inline String operator+(const char* text, const String& string) noexcept
{
    KoString header{};
    KoString* left = nullptr;
    if (text)
        Ko_CreateStringReference(text, static_cast<UINT>(std::strlen(text)), &header, &left);
    String result;
    if (left || string.Get())
        Ko_ConcatenateString(left, string.Get(), result.ReleaseAndGetAddressOf());
    Ko_FreeString(left);  // frees a copy only, never the header
    return result;
}

// A library string of the NUL-terminated text; unlike String(const char*), a
// null text gives a (non-null) empty string.
inline String CreateString(const char* text) noexcept
{
    return String(text ? text : "", text ? static_cast<UINT>(std::strlen(text)) : 0);
}

// The same from a text object that knows its own length (an MFC-style text
// with GetString and GetLength).
template <class Text>
    requires requires(const Text& t) {
        t.GetString();
        t.GetLength();
    }
inline String CreateString(const Text& text) noexcept
{
    return String(text.GetString(), static_cast<UINT>(text.GetLength()));
}

}  // namespace Ko
