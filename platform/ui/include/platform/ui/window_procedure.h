// Windows run by a window procedure, as USER runs them: a class registered
// with a procedure and extra bytes (wnd_class.h), windows of it made by
// class name, the procedure called for every message from WM_NCCREATE to
// WM_NCDESTROY, and the procedure of any window replaced through
// GWLP_WNDPROC with the previous one reached by CallWindowProc. The
// standard controls can be made by class name too ("Button", "Edit",
// "Static", "ComboBox", "ListBox", "msctls_progress32", "msctls_trackbar32",
// "SysDateTimePick32", "ComboBoxEx32", "SysLink"; names compared without
// regard to case). Windows made
// here belong to themselves: they are deleted when they are destroyed.
#pragma once

#include "platform/ui/wnd_class.h"

constexpr UINT CS_GLOBALCLASS = 0x4000;

// A window of a registered class (its procedure runs it, its extra bytes
// are zero) or of a standard control class; for a child window the menu
// argument is the control id. Null, with ERROR_CANNOT_FIND_WND_CLASS, for a
// class that is neither; null when WM_NCCREATE answers FALSE or WM_CREATE
// -1 (the window is then gone).
HWND CreateWindowEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys a window of ours by handle (CWnd::DestroyWindow); FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a handle that names no window.
BOOL DestroyWindow(HWND window);
// Calls a window procedure that GWLP_WNDPROC handed out: a replaced
// procedure, or the window's own processing (the layer's procedure).
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace qm::platform::ui {
// The procedure GWLP_WNDPROC gives for a window that has no procedure of its
// own (the layer's classes): it runs the window's WindowProc.
LRESULT LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace qm::platform::ui
