// The program's map of what its self-drawn windows show, for tests that
// drive the real program under X: with QUILLMOSS_WINDOW_MAP naming a file,
// windows that draw their own entries (graphic button lists, layout tiles,
// thumbnail cells, tree and list rows, labels) describe them, as do push buttons (by
// caption), edit fields and combo boxes (by control id), and a few times a second the file is
// rewritten with the entries of every such window that is visible now:
//
//   kind <TAB> window title <TAB> left top right bottom <TAB> flags <TAB> text
//
// in screen pixels, flags "e" (enabled) and "s" (selected) or "-". A test
// finds what it clicks by its text instead of at places measured once.
// Without the variable nothing is registered and nothing is written.
#pragma once

#include <functional>
#include <vector>

#include "platform/afx.h"

class CWnd;

namespace qm::platform::ui {

struct WindowMapEntry {
    CString text;
    CRect client;  // in the window's client coordinates
    bool enabled = true;
    bool selected = false;
};

using WindowMapSource = std::function<void(std::vector<WindowMapEntry>&)>;

// Whether QUILLMOSS_WINDOW_MAP is set (read once).
bool WindowMapWanted();

// The window describes its entries through the source while it lives; kind
// names what the entries are ("commands", "tiles", "thumbnails", "rows",
// "buttons", "edits", "combos", "headers", "labels", "listrows"). Both calls do nothing when no map is wanted.
void RegisterWindowMapSource(CWnd* window, const char* kind, WindowMapSource source);
void UnregisterWindowMapSource(CWnd* window);

// The map's text as the file would hold it now (what the timer writes).
CString FormatWindowMap();

}  // namespace qm::platform::ui
