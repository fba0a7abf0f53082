// Files dropped onto a window from a file manager. A window that accepts
// files (DragAcceptFiles) receives WM_DROPFILES, posted, with an HDROP in
// wParam when local files (a text/uri-list drag) are dropped on it or on a
// child that does not accept files itself. The receiver reads the paths with
// DragQueryFile and frees the HDROP with DragFinish (blocks of any binary
// made by platform/drop_files.h are read the same); a WM_DROPFILES that is
// never delivered (its window went first) frees its HDROP itself.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/win_messages.h"

#include "platform/drop_files.h"

constexpr UINT WM_DROPFILES = 0x0233;

// Starts or stops taking file drops on the window; nothing for a stale handle.
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of paths. Otherwise, without a buffer, the
// length of path index (without its NUL); with one, the path copied into it
// with a NUL, cut at a character boundary to fit size bytes, and the bytes
// copied. 0 for an index past the end or a block that is not a drop.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
// Frees the block; the handle is invalid afterwards.
void DragFinish(HDROP drop);

namespace qm::platform::ui {

// A new block holding the paths and the point (platform/drop_files.h); the
// caller owns it and ends it with DragFinish.
using qm::platform::MakeDropFiles;

}  // namespace qm::platform::ui
