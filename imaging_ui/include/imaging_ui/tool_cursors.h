// The cursor of each viewer and annotation tool, by tool id. The pictures are
// the "CURSOR" resources listed in imaging_ui/resources/cursors/tool_cursors.txt,
// which a program showing the tools includes in its resource description.
#pragma once

#include "platform/ui/cursor.h"

// Shared handles: never destroy them. Null for tool 27, which has none, and
// for a named cursor the program's resources lack.
HCURSOR OIPGetToolCursor(int toolId);
