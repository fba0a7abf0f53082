// CImageDesktopLauncher: the one holder through which the main page and
// the retrieved-images page open, close and feed the image desktop. The
// desktop is shown while the program-wide desktop option is on.
#pragma once

#include "platform/afx.h"

class CImageDesktopDlg;
class CKoDicomImageWrapper;
class CWnd;

class CImageDesktopLauncher {
public:
    // Nothing while the window exists; else a new desktop owned by parent.
    static void Show(CWnd* parent);
    static void Close();
    // Show while the desktop option is on, else Close.
    static void Refresh(CWnd* parent);
    // The wrapper's first image with its dataset, when the window dropped
    // on is the desktop or inside it.
    static void ForwardImage(CWnd* dropWindow, CKoDicomImageWrapper* wrapper);
    static BOOL ContainsWindow(CWnd* window);
    // Shows the desktop over the main window and adds the wrapper's image.
    static void AddImage(CKoDicomImageWrapper* wrapper);
    static CImageDesktopDlg* GetDesktop();
};
