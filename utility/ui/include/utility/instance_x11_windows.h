// Top-level windows of other programs on the X11 display named by DISPLAY,
// where there is one: Xlib is loaded when present, so the program neither
// needs X11 nor links it.
#pragma once

#include "platform/afx.h"

// A top-level window whose WM_CLASS class or instance name is the class name
// (when given), else whose title is the title (when given); 0 when there is
// no display, no Xlib or no such window.
unsigned long OSPFindX11TopLevelWindow(LPCTSTR className, LPCTSTR title);
// Maps and raises the window and asks the window manager to activate it.
BOOL OSPActivateX11Window(unsigned long window);
