// The monitor layout of the desktop, as the UI thread's windows see it.
#pragma once

#include <vector>

#include "platform/ui/system_metrics.h"
#include "platform/afx.h"

// SM_CMONITORS; a negative answer counts as 1.
int OSPGetMonitorCount();
// The virtual screen; with the task bar left out the primary screen's
// panels shrink it. 0, 0 to the primary screen's size when the system
// reports no virtual screen.
void OSPGetVirtualScreenRect(CRect& rect, BOOL withoutTaskBar);
// The monitor rectangle (not the work area) nearest to the window; empty
// when there is none.
CRect OSPGetMonitorRect(CRect& rect, HWND window);
// The monitors in the order a probe over the virtual screen in 250-pixel
// steps (columns from the left, each from the top) first meets them;
// normalised on request. Without a list: OSPGetMonitorCount.
int OSPGetMonitorList(std::vector<MONITORINFO>* list, BOOL normalise);
// Moves every rectangle so the virtual screen starts at 0, 0; the
// horizontal shift (minus the smallest left), 0 for an empty list.
int OSPNormalizeMonitorList(std::vector<MONITORINFO>& list);
