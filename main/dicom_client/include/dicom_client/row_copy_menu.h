// The right-click menu of the queue dialogs and of the worklist results: the
// clicked cell's text or the whole row's (cells joined with ", ") to the
// clipboard.
#pragma once

#include <vector>

#include "platform/afx.h"

class CWnd;

// at is in screen coordinates.
void ShowRowCopyMenu(CWnd* owner, POINT at, const std::vector<CString>& cells, int column);
