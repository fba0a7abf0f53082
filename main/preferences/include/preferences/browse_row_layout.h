// The pages that take a folder show it in an edit box with its browse button
// on the right. On every resize the button keeps its size at the page's right
// edge and the box stretches up to it, so long paths stay readable.
#pragma once

#include "platform/ui/wnd.h"

// Does nothing before the edit box has a window or while the page has no
// client area; `margin` pixels stay free at the edge and between the two.
void KeepBrowseRowAtRightEdge(CWnd& page, CWnd& edit, CWnd& browse, int margin);
