// The process's one Qt application, made on first use by whichever thread
// shows the first window; that thread is the UI thread from then on.
#pragma once

#include <string>

#include "platform/afx.h"

class CWnd;

namespace qm::platform::ui {

// Makes the application when there is none. Without a display (no DISPLAY
// nor WAYLAND_DISPLAY) and no QT_QPA_PLATFORM chosen, the offscreen
// platform is used, so tools and tests run headless.
void EnsureApplication();
// TRUE on the thread that owns the application.
bool IsUiThread();
// Renders the window and its children as they would appear (also when
// hidden) into a PNG file. False when the window or the file fails.
bool RenderWindowToPng(CWnd* window, const std::string& path);

}  // namespace qm::platform::ui

// The application's name (the MFC application object's m_pszAppName):
// message boxes without a caption show it.
const char* AfxGetAppName();
// The program's main window (the application object's m_pMainWnd): null
// until one is set and once that window is gone.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);
void AfxSetAppName(const char* name);
