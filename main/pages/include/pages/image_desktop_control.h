// CImageDesktopControl: a viewer of the image desktop (and of the
// bitewing and historical compares) with a close button of its own in the
// right drawer; its click posts the desktop's close message with the
// viewer and its window, so the viewer is removed after its click is done.
#pragma once

#include "imaging_ui/image_viewer_control.h"

class CImageDesktopControl : public COIPImageViewerControl {
public:
    static constexpr UINT kCloseCommand = 13;

    // Builds the toolbars, records the window and message and puts the
    // close button into the right drawer.
    virtual void AttachToDesktop(CWnd* window, UINT message);
    // Posts the message to the window (viewer, viewer's window) once attached.
    virtual void RequestClose();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CWnd* m_desktop = nullptr;
    HWND m_desktopHandle = nullptr;
    UINT m_closeMessage = 0;
};
