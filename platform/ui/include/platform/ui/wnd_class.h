// Window classes: names registered once per process (compared without
// regard to case) with their class style, cursor, brush, icon, window
// procedure and window extra bytes (window_procedure.h makes windows of a
// class with a procedure). A window made with a registered class name
// takes its double-click behaviour (CS_DBLCLKS) from it.
#pragma once

#include "platform/ui/win_messages.h"

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
struct HBRUSH__;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH__* hbrBackground;
    LPCTSTR lpszMenuName;
    LPCTSTR lpszClassName;
};

// The module's instance handle (one per process here).
HINSTANCE AfxGetInstanceHandle();
// The default window procedure of a window class: the window's own default processing.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers the class: 0 (ERROR_CLASS_ALREADY_EXISTS) when the name is
// taken, or for a missing name.
ATOM RegisterClass(const WNDCLASS* windowClass);
// MFC's registration: TRUE also when the name is registered already.
BOOL AfxRegisterClass(WNDCLASS* windowClass);
// TRUE and the class's record when the name is registered.
BOOL GetClassInfo(HINSTANCE instance, LPCTSTR className, WNDCLASS* windowClass);
BOOL UnregisterClass(LPCTSTR className, HINSTANCE instance);
