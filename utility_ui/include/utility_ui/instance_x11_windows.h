// Top-level windows of other programs on the X11 display named by DISPLAY,
// where there is one: Xlib is loaded when present, so the program neither
// needs X11 nor links it.
#pragma once

#include <vector>

#include "platform/afx.h"

// A top-level window whose WM_CLASS class or instance name is the class name
// (when given), else whose title is the title (when given); 0 when there is
// no display, no Xlib or no such window.
unsigned long OSPFindX11TopLevelWindow(LPCTSTR className, LPCTSTR title);
// Maps and raises the window and asks the window manager to activate it.
BOOL OSPActivateX11Window(unsigned long window);

// A top-level window of another program: its title and WM_CLASS names.
struct OSPX11TopLevelWindow {
    unsigned long window = 0;
    CString title;
    CString className;     // WM_CLASS class
    CString instanceName;  // WM_CLASS instance
};
// The top-level windows of other programs that are shown or managed by the
// window manager (iconified ones too), top of the stacking order first; this
// process's own X11 windows are left out. Empty without a display or Xlib.
std::vector<OSPX11TopLevelWindow> OSPListX11TopLevelWindows();
// The window's title and WM_CLASS class; FALSE when it cannot be read.
BOOL OSPGetX11WindowTitleAndClass(unsigned long window, CString& title, CString& className);
