// The windows onto which items dragged out of a control may be dropped, and
// which of them lies under a point. A plain list of handles inside the
// process: no system drag-and-drop protocol, no clipboard formats, no messages.
#pragma once

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

class COWPDropTarget {
public:
    COWPDropTarget() = default;
    ~COWPDropTarget();  // not virtual, as the controls that hold one expect
    COWPDropTarget(const COWPDropTarget&) = delete;
    COWPDropTarget& operator=(const COWPDropTarget&) = delete;

    virtual void RemoveAll();
    // Appends the handle unless it is listed; a null handle stands for
    // whatever window is under the point.
    virtual void Register(HWND window);
    virtual void Unregister(HWND window);
    virtual BOOL IsRegistered(HWND window);
    // The first listed window, in registration order, that is live, visible
    // and enabled and whose window rectangle holds the screen point; a null
    // entry reached first yields the window under the point.
    virtual HWND FindWindowAt(int x, int y);
    // The same for a point in the window's client coordinates; null without a window.
    virtual HWND FindWindowAtClientPoint(HWND window, int x, int y);

private:
    CArray<HWND> m_windows;
};
