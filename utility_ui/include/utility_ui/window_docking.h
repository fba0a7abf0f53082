// Docking a scroll bar along a list's edge, and fitting a pop-up into its
// monitor's work area.
#pragma once

#include "platform/afx.h"

class CWnd;

// Along the right (bottom) edge of the list's client area, as tall (wide) as
// that area, keeping the bar's own width (height). Nothing without both windows.
void OWPDockScrollBarRight(CWnd* list, CWnd* scrollBar);
void OWPDockScrollBarBottom(CWnd* list, CWnd* scrollBar);
// Moves the rectangle into the work area of the window's monitor (the
// nearest one; the primary one without a window), enlarged first to the
// minimum size when one is given, and cuts what still sticks out.
void OWPFitRectToMonitor(CWnd* window, RECT& rect, const SIZE* minimum = nullptr);
