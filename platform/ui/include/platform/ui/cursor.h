// Cursors: the standard shapes by their IDC_ names and named cursor
// resources, set for the whole
// application while code shows it (SetCursor), and the wait cursor.
#pragma once

#include "platform/ui/win_messages.h"

// Standard cursor names are small numbers, as MAKEINTRESOURCE makes them.
#define IDC_ARROW (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32515)))
#define IDC_UPARROW (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32516)))
#define IDC_SIZENWSE (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32642)))
#define IDC_SIZENESW (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32643)))
#define IDC_SIZEWE (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32644)))
#define IDC_SIZENS (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32645)))
#define IDC_SIZEALL (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32646)))
#define IDC_NO (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32648)))
#define IDC_HAND (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32649)))
#define IDC_APPSTARTING (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32650)))
#define IDC_HELP (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(32651)))

// A standard cursor by its IDC_ number, or a cursor resource by its name (a
// "CURSOR" resource of the compiled-in tables: a PNG picture whose text
// entries "HotSpotX" and "HotSpotY" give the hot spot). The instance is not
// looked at: the binary's own table is searched, then every registered one.
// Resource cursors are loaded once and shared; GetIconInfo reads their
// picture and hot spot. Null for a name nothing knows.
HCURSOR LoadCursor(HINSTANCE instance, LPCTSTR name);
// Shows the cursor over the application until another is set; null goes
// back to each window's own cursor. Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The hourglass for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();

private:
    bool m_active = false;
};
