// UTF-16 texts of the library's dialogs: Vu::WideText, a text held inline up
// to 64 characters (on the heap beyond), and Vu::FormatText, printf-style
// formatting of UTF-16 text.
#pragma once

#include <cstddef>
#include <string>

#include "Ko/String.h"
#include "platform/win_messages.h"

namespace Vu {

class WideText {
public:
    static constexpr size_t kInline = 64;

    WideText() noexcept { m_inline[0] = u'\0'; }
    // From UTF-8; text that is not UTF-8 gives an empty text.
    explicit WideText(const KoString* text) noexcept;
    ~WideText() { Free(); }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;

    // Replaces the content with the window's text (empty for none).
    void ReadWindowText(HWND window) noexcept;

    const char16_t* Text() const noexcept { return m_text; }
    size_t Length() const noexcept { return m_length; }
    bool OnHeap() const noexcept { return m_text != m_inline; }

private:
    // Room for length characters and the terminator; false when there is none.
    bool Reserve(size_t length) noexcept;
    void Assign(const char16_t* text, size_t length) noexcept;
    void Free() noexcept;

    char16_t m_inline[kInline + 1];
    char16_t* m_text = m_inline;
    size_t m_length = 0;
};

// printf-style formatting as the system's wide functions do it: %s, %c take
// UTF-16 (%hs, %hc narrow UTF-8), the rest as printf. At most 1024
// characters are kept; a null or empty format, or one that cannot be used,
// gives an empty text.
std::u16string FormatText(const char16_t* format, ...) noexcept;

}  // namespace Vu
