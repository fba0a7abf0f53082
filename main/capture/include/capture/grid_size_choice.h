// Where the capture dialogs reach the viewing windows' grid size picker
// ("Thumbnail Rows And Columns"), which lies above them: the capture
// dialogs library installs it at start-up. With nothing installed no size
// can be picked, and the enhancement dialog leaves its "Thumbnails" entry out.
#pragma once

#include <functional>

#include "platform/afx.h"

class CWnd;

namespace qm::capture {

// TRUE after a pick, with the picked size in columns and rows.
using GridSizeChoice = std::function<BOOL(CWnd* parent, int& columns, int& rows)>;

void InstallGridSizeChoice(GridSizeChoice choice);
BOOL IsGridSizeChoiceInstalled();
// FALSE, leaving both unchanged, after a cancel or with nothing installed.
BOOL RunGridSizeChoice(CWnd* parent, int& columns, int& rows);

}  // namespace qm::capture
