// Files dropped onto a window from a file manager. A window that accepts
// files (DragAcceptFiles) receives WM_DROPFILES, posted, with an HDROP in
// wParam when local files (a text/uri-list drag) are dropped on it or on a
// child that does not accept files itself. The receiver reads the paths with
// DragQueryFile and frees the HDROP with DragFinish; a WM_DROPFILES that is
// never delivered (its window went first) frees its HDROP itself.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/win_messages.h"

struct HDROP__;
using HDROP = HDROP__*;

constexpr UINT WM_DROPFILES = 0x0233;

// The layout of the block behind an HDROP: this header, then the paths as
// UTF-8 texts, each NUL-terminated, the list ended by one more NUL.
struct DROPFILES {
    DWORD pFiles;  // offset of the first path from the block's start
    POINT pt;      // the drop point, client coordinates of the receiving window
    BOOL fNC;      // the point lies outside the client area (never here)
    BOOL fWide;    // UTF-16 paths (never here)
};
static_assert(sizeof(DROPFILES) == 20);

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

// A new block holding the paths and the point (null when it cannot be
// made); the caller owns it and ends it with DragFinish.
HDROP MakeDropFiles(const std::vector<std::string>& paths, POINT point);

}  // namespace qm::platform::ui
