// Registering the library's window classes by name.
#pragma once

#include "platform/ui/wnd_class.h"

// Registers the class with the default window procedure and the module's
// instance; FALSE when registering fails (a name already taken included).
BOOL OWPRegisterClass(LPCTSTR className, UINT classStyle, HCURSOR cursor, HBRUSH__* background, HICON icon,
                      LPCTSTR menuName);
// Whether the module already has a class of that name.
BOOL OWPIsClassRegistered(LPCTSTR className);
// Registers the class unless it exists; the name either way (also when
// registering failed), ready to pass to CreateEx.
LPCTSTR OWPRegisterWindowClass(LPCTSTR className, UINT classStyle, HCURSOR cursor, HBRUSH__* background, HICON icon,
                               LPCTSTR menuName);
// Lines one wheel notch scrolls (WHEEL_PAGESCROLL scrolls by pages),
// read once from the system setting and then kept.
UINT OWPGetMouseScrollLines();
