// Copies of the screen, the desktop or one window as a new 24-bit image
// owned by the caller (null on failure).
#pragma once

#include <memory>

#include "imaging/image.h"
#include "platform/afx.h"

class QWidget;

// The area of the screen in screen coordinates, fitted into the virtual
// screen first (the fitted rectangle is handed back). Null for an empty
// rectangle or when there is no screen.
std::unique_ptr<COIPImage> OSPCaptureScreenRect(CRect& rect);

// The whole virtual screen.
std::unique_ptr<COIPImage> OSPCaptureDesktop();

// A window's screen area (frame included for a top-level window) after its
// top-level window has been raised and activated and the window repainted.
// A null or hidden window captures the desktop instead.
std::unique_ptr<COIPImage> OSPCaptureWindow(QWidget* window);
