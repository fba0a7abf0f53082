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

#include <cstddef>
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

// Text metrics as the record gives them: TEXTMETRICA's layout.
struct WindowSystemTextMetrics {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    uint8_t tmFirstChar;
    uint8_t tmLastChar;
    uint8_t tmDefaultChar;
    uint8_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};
static_assert(sizeof(WindowSystemTextMetrics) == 56);

// A window class as the record registers it.
struct WindowSystemClass {
    using Procedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
    uint32_t style;
    Procedure procedure;
    int32_t extraBytes;  // the window's extra bytes, zero at creation
    const char* name;
};

// A credential prompt as the record asks for it: UTF-8 texts (null or empty
// for the prompt's defaults) and CREDUI_FLAGS_ values.
struct WindowSystemCredentialRequest {
    const char* caption;
    const char* message;
    const char* userName;  // pre-filled
    uint32_t flags;
};
// Receives the typed name and password (UTF-8, lengths in bytes) while they
// live; a receiver that keeps them wipes its copies itself.
using WindowSystemCredentialSink = void (*)(void* context, const char* userName, size_t userNameLength,
                                            const char* password, size_t passwordLength);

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

    // Windows, with the meaning of the USER calls of the same names; a
    // handle that names no window fails them (0, null, FALSE).
    HWND (*createWindow)(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, void* param);
    int (*destroyWindow)(HWND window);
    LRESULT (*sendMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int (*postMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT (*defWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LONG_PTR (*getWindowLongPtr)(HWND window, int index);
    LONG_PTR (*setWindowLongPtr)(HWND window, int index, LONG_PTR value);
    int (*showWindow)(HWND window, int command);
    int (*enableWindow)(HWND window, int enable);  // the previous state: nonzero when it was disabled
    int (*isWindowEnabled)(HWND window);
    int (*isWindowVisible)(HWND window);
    void (*updateWindow)(HWND window);
    HWND (*getDlgItem)(HWND window, int id);
    HWND (*getParent)(HWND window);
    // The metrics of a font in a device context of the window (null: the
    // font the window answers to WM_GETFONT, else the system font).
    int (*getTextMetrics)(HWND window, HFONT font, WindowSystemTextMetrics* out);

    // The dialog manager (platform/ui/dialog_manager.h): extended templates,
    // dialog procedures, EndDialog, and the modal loop over a modeless dialog
    // (1 ended by EndDialog, 0 on WM_QUIT, -1 when the dialog went).
    INT_PTR (*dialogBoxIndirectParam)(const void* dialogTemplate, HWND owner, DLGPROC procedure, LPARAM parameter);
    HWND (*createDialogIndirectParam)(const void* dialogTemplate, HWND parent, DLGPROC procedure, LPARAM parameter);
    int (*endDialog)(HWND dialog, INT_PTR result);
    int (*runDialogModalLoop)(HWND dialog);

    // The Qt widget of a window (a QWidget*), for dialogs of other binaries
    // that stand in for the shell's (KoLib's task dialog and browser) and
    // must be owned by one of the layer's windows; null for no window.
    void* (*widgetOf)(HWND window);

    // Window classes: 0 when registered, else the Win32 error (1410 when the
    // name is taken; names ignore case), and a registered class's record
    // (nonzero when there is one; the name stays the caller's).
    uint32_t (*registerClass)(const WindowSystemClass* windowClass);
    int (*getClassInfo)(const char* name, WindowSystemClass* out);
    // Painting and geometry: a rectangle (null: the whole client area) to
    // paint again, and the client rectangle.
    int (*invalidateRect)(HWND window, const RECT* rect, int erase);
    int (*getClientRect)(HWND window, RECT* out);
    // Placement: moves a window (parent client coordinates for a child) and
    // gives its window rectangle in screen coordinates.
    int (*moveWindow)(HWND window, int x, int y, int width, int height, int repaint);
    int (*getWindowRect)(HWND window, RECT* out);
    // A window's class name (as GetClassNameA: the bytes copied, 0 for no
    // window) and the system metrics of GetSystemMetrics.
    int (*getClassName)(HWND window, char* buffer, int size);
    int (*getSystemMetrics)(int index);
    // DrawText with DT_CALCRECT (added to the format) of UTF-8 text in a
    // device context of the window with the font (null: the one the window
    // answers to WM_GETFONT); the text's height, the rectangle measured.
    int (*measureText)(HWND window, HFONT font, const char* text, int length, RECT* rect, UINT format);
    // While the window handles WM_PAINT: paints its update rectangle in a
    // system colour (BeginPaint, FillRect with GetSysColorBrush, EndPaint).
    int (*paintSystemColor)(HWND window, int colorIndex);
    // A window's own scroll bars (SB_HORZ, SB_VERT): GetScrollInfo (nonzero
    // when read) and SetScrollPos (the old position); and the mouse capture:
    // SetCapture (the window that held it before), GetCapture, ReleaseCapture.
    int (*getScrollInfo)(HWND window, int bar, SCROLLINFO* info);
    int (*setScrollPos)(HWND window, int bar, int position, int redraw);
    HWND (*setCapture)(HWND window);
    HWND (*getCapture)();
    int (*releaseCapture)();
    // SetScrollInfo (the new position) and ShowScrollBar (SB_HORZ, SB_VERT,
    // SB_BOTH: the window's WS_HSCROLL and WS_VSCROLL follow).
    int (*setScrollInfo)(HWND window, int bar, const SCROLLINFO* info, int redraw);
    int (*showScrollBar)(HWND window, int bar, int show);
    // MessageBox (the button pressed) and popup menus: CreatePopupMenu,
    // AppendMenu, TrackPopupMenu (with TPM_RETURNCMD the command chosen, 0
    // for none) and DestroyMenu. The layer's hooks answer them in tests.
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
    HMENU (*createPopupMenu)();
    int (*appendMenu)(HMENU menu, UINT flags, UINT_PTR id, const char* text);
    int (*trackPopupMenu)(HMENU menu, UINT flags, int x, int y, HWND owner);
    int (*destroyMenu)(HMENU menu);
    // The dialog manager's keyboard handling of a message taken by the
    // caller's own loop (IsDialogMessageW): nonzero when it was the dialog's.
    int (*isDialogMessage)(HWND dialog, MSG* msg);
    // The credential prompt (platform/ui/credential_prompt.h): a Win32 code
    // (0 when the user confirmed, ERROR_CANCELLED); on 0 the sink got the
    // typed texts first, which the layer wipes after the call.
    uint32_t (*promptForCredentials)(HWND owner, const WindowSystemCredentialRequest* request,
                                     WindowSystemCredentialSink sink, void* context);
};

inline constexpr const char kWindowResolverProperty[] = "qm.platform.windowResolver";

}  // namespace qm::platform
