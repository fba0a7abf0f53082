// How code that does not link the UI layer (KoLib, plug-ins) reads the
// windows behind the UI layer's handles. A window handle is a number from
// the UI layer's table (platform/ui/wnd.h), and each binary of the process
// links its own copy of the platform libraries, so the table cannot be
// shared by linking. Instead the UI layer, when it makes the process's Qt
// application, stores the address of one resolver in that application's
// property kWindowResolverProperty (a quintptr). Qt is one shared library,
// so every binary finds the same resolver there. No Qt in this header.
#pragma once

#include <cstdint>

struct HWND__;
using HWND = HWND__*;

namespace qm::platform {

// Plain function pointers with a C shape, so that binaries built apart agree
// on it; size is sizeof(WindowResolver) of the maker, for later additions.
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
};

inline constexpr const char kWindowResolverProperty[] = "qm.platform.windowResolver";

}  // namespace qm::platform
