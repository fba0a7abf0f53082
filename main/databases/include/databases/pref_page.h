// Makers of the preference pages, by class name. The preferences library
// sits above this one: it registers a maker for each of its pages (and one
// for the note page) when the program starts, and the dialogs here that show
// preference pages make them by name. A name nobody registered makes no page
// and the caller leaves it out; nothing here pretends to be a page.
#pragma once

#include <functional>

#include "platform/afx.h"

class COCTRLPScrollableOptionsDialog;
class CWnd;

// Makes a new page with its parent window; the options list it is added to
// owns it afterwards.
using PrefPageMaker = std::function<COCTRLPScrollableOptionsDialog*(CWnd* parent)>;
// The note page: a title and a note text in a colour, two display flags, the parent.
using PrefPageNoteMaker = std::function<COCTRLPScrollableOptionsDialog*(LPCTSTR title, LPCTSTR text,
                                                                        COLORREF colour, BOOL first, BOOL second,
                                                                        CWnd* parent)>;

// Registers (or, with an empty maker, removes) the maker of a page class.
void RegisterPrefPage(const char* className, PrefPageMaker maker);
// A new page of the class, or null when no maker is registered for it.
COCTRLPScrollableOptionsDialog* CreatePrefPage(const char* className, CWnd* parent);
BOOL IsPrefPageRegistered(const char* className);

void RegisterPrefPageNote(PrefPageNoteMaker maker);
// A new note page, or null when no maker is registered.
COCTRLPScrollableOptionsDialog* CreatePrefPageNote(LPCTSTR title, LPCTSTR text, COLORREF colour, BOOL first,
                                                   BOOL second, CWnd* parent);

// Every maker removed (the state before the preferences library installs its own).
void ClearPrefPageMakers();
