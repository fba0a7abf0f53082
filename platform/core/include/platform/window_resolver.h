// How code that does not link the UI layer (KoLib, plug-ins) reaches the
// windows behind the UI layer's handles: the window-system record. The UI
// layer is the process's only window system; KoLib keeps no windows,
// classes or dialogs of its own and calls through this record instead. A window handle is a number from
// the UI layer's table (platform/ui/wnd.h), and each binary of the process
// links its own copy of the platform libraries, so the table cannot be
// shared by linking. Instead the UI layer, when it makes the process's Qt
// application, stores the address of one resolver in that application's
// property kWindowResolverProperty (a quintptr). Qt is one shared library,
// so every binary finds the same resolver there. No Qt in this header.
#pragma once

#include <cstdint>

#include "platform/dib_section.h"
#include "platform/win_messages.h"

namespace qm::platform {

// A font as the record describes it: LOGFONTA's layout (UTF-8 face name).
struct WindowSystemFont {
    int32_t height;  // < 0: character height in pixels
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charset;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
};
static_assert(sizeof(WindowSystemFont) == 60);

// Plain function pointers with a C shape, so that binaries built apart agree
// on it; size is sizeof(WindowResolver) of the maker. Fields are only ever
// appended: a reader checks that size covers a field before it calls it,
// so an older, smaller record still serves what it has. Texts are UTF-8 and
// messages carry the UI layer's ("A") forms.
struct WindowResolver {
    uint32_t size;
    // Nonzero while the handle names a live window.
    int (*isWindow)(HWND window);
    // The length in UTF-8 bytes of the window's text; 0 for a window
    // without text and for a handle that names no window.
    int (*getTextLength)(HWND window);
    // Copies at most size - 1 bytes of the text and a terminator; the
    // number of bytes copied, 0 for a handle that names no window. Any
    // thread: from another one it waits for the UI thread, as SendMessage.
    int (*getText)(HWND window, char* buffer, int size);

    // The system's message font, the dialogs' default (a font handle of
    // any binary is described by the platform core's GetObject); nonzero
    // when filled in.
    int (*getMessageFont)(WindowSystemFont* out);
    // The screen's LOGPIXELSY.
    int (*screenPixelsPerInch)();
};

inline constexpr const char kWindowResolverProperty[] = "qm.platform.windowResolver";

}  // namespace qm::platform
