// The one tool current in every image view and the annotation layer. The
// owner of the main views sets the window and the callback directly.
#pragma once

#include "platform/ui/cursor.h"

class CWnd;

// The code the notify window receives in wParam of WM_USER; lParam is the new id.
constexpr WPARAM kOIPToolChangedCode = 0xA70F;

class COIPCurrentTool {
public:
    using ChangeCallback = void (*)(int oldToolId, int newToolId);

    COIPCurrentTool();
    // The window hears of a change of id; the callback hears of every call,
    // the same id again included.
    void SetTool(int toolId);

    int m_toolId = 0;
    HCURSOR m_cursor = nullptr;
    CWnd* m_notifyWindow = nullptr;
    ChangeCallback m_changeCallback = nullptr;
};

extern COIPCurrentTool oipCurrentTool;
