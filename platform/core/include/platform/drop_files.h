// Dropped files as the shell hands them over: a block of global memory (an
// HDROP) laid out as DROPFILES followed by the paths, and the conversion of
// a text/uri-list (what Qt's and the desktops' drags carry) into local
// paths. No Qt: the UI layer's WM_DROPFILES and DragQueryFile and KoLib's
// data objects share the same blocks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

struct HDROP__;
using HDROP = HDROP__*;

// The layout of the block behind an HDROP: this header, then the paths as
// UTF-8 texts, each NUL-terminated, the list ended by one more NUL.
struct DROPFILES {
    DWORD pFiles;  // offset of the first path from the block's start
    POINT pt;      // the drop point, client coordinates of the receiving window
    BOOL fNC;      // the point lies outside the client area (never here)
    BOOL fWide;    // UTF-16 paths (never here)
};
static_assert(sizeof(DROPFILES) == 20);

namespace qm::platform {

// A new block (GlobalAlloc) holding the paths and the point, null when it
// cannot be made; the caller owns it and frees it with GlobalFree (the UI
// layer's DragFinish). Paths are cut at an embedded NUL.
HDROP MakeDropFiles(const std::vector<std::string>& paths, POINT point);

// The local paths of a text/uri-list: lines end in CR LF (a bare LF is taken
// too), lines starting with '#' are comments, blank ones are skipped.
// Only "file:" URIs with an empty host or "localhost" count, as
// "file:///path", "file://localhost/path" or "file:/path"; their
// percent escapes are decoded. A URI whose path holds or decodes to a NUL, has a bad
// escape or does not start with '/' is left out, as are other schemes and
// remote hosts.
std::vector<std::string> LocalPathsFromUriList(std::string_view list);

}  // namespace qm::platform
