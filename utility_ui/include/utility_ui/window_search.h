// Finding a window by parts of its title and class (and a control inside it
// by title, class and identifier) and reading that control's text. The
// windows of this process are searched through and through; of other
// programs, only the top-level windows on X11 can be seen.
#pragma once

#include "platform/afx.h"
#include "platform/ui/win_messages.h"
#include "utility_ui/window_search_criteria.h"

// Control types of the criteria: how a found control's text is read.
constexpr int OSP_CONTROL_COMBO_BOX = 3;
constexpr int OSP_CONTROL_LIST_VIEW = 4;
constexpr int OSP_CONTROL_LIST_BOX = 5;
constexpr int OSP_CONTROL_NO_TEXT = 8;
constexpr int OSP_CONTROL_COMBO_BOX_EX = 9;

// Runs OSPFindWindowFrom on each of this process's top-level windows in
// z-order; TRUE at the first success. Failing that, without search children,
// other programs' top-level X11 windows, top of the stacking order first,
// whose title and WM_CLASS class or instance name match: the found window is
// a stand-in of ours, which takes no messages, and the text its title.
BOOL OSPFindWindow(const tagOSPWindowCriteria* criteria, CString* text, HWND* found);
// TRUE when the window itself matches (its text and handle go out);
// otherwise, when the criteria search children, the first match among its
// descendants, depth first.
BOOL OSPFindWindowFrom(HWND window, const tagOSPWindowCriteria* criteria, CString* text, HWND* found);
// The same search as OSPFindWindowFrom.
BOOL OSPFindChildWindow(HWND window, const tagOSPWindowCriteria* criteria, CString* text, HWND* found);
// The window's top-level ancestor must match the title and class patterns;
// with children searched, the window itself must be a descendant matching
// the child patterns and, unless 0, the child identifier.
BOOL OSPWindowMatches(HWND window, const tagOSPWindowCriteria* criteria);
// The topmost ancestor (the window itself without a parent) and the steps to it.
HWND OSPGetRootWindow(HWND window, int* levels);
// Title and class name, up to 1023 bytes each; nothing for no window.
void OSPGetWindowTitleAndClass(HWND window, CString& title, CString& className);
// The first selected item's first column, up to 1023 bytes; empty when none.
CString OSPListGetSelectedText(HWND list);
// Up to 2047 bytes of the control's text, read as its type says.
CString OSPGetControlText(HWND control, int controlType);
