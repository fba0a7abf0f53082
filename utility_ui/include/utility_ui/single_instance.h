// COSPSingleInstance: tells the program at start whether it is the first
// instance of its name for this user, and lets a later instance find the
// running one. The guard is the per-user instance lock (a private file in
// the runtime folder, held with flock, so a killed instance never blocks the
// next); "registering the window class" opens the instance channel, through
// which a later instance finds the running one's window by class or title
// and hands it messages.
#pragma once

#include "platform/ui/wnd.h"
#include "utility_ui/instance_channel.h"
#include "utility/instance_lock.h"

class COSPSingleInstance {
public:
    COSPSingleInstance() = default;
    COSPSingleInstance(const COSPSingleInstance&) = delete;
    COSPSingleInstance& operator=(const COSPSingleInstance&) = delete;
    ~COSPSingleInstance() { Release(); }

    // TRUE when this is the first instance (also when no guard could be
    // made); a second call returns the first answer without touching the
    // system. Protection is implied: the guard file is only ever the user's.
    BOOL Create(LPCTSTR name, HICON icon, HCURSOR cursor, BOOL protect);
    // Gives up the guard and the class.
    void Release();

    // The window of the registered class (the program's main window), which
    // later instances find and reach.
    void SetInstanceWindow(CWnd* window);

    HWND GetInstanceWindow() const { return m_window; }
    BOOL IsFirstInstance() const { return m_first; }
    BOOL IsClassRegistered() const { return m_classRegistered; }
    const CString& GetName() const { return m_name; }
    HICON GetIcon() const { return m_icon; }
    HCURSOR GetCursor() const { return m_cursor; }

private:
    COSPInstanceLock m_lock;
    COSPInstanceChannel m_channel;
    BOOL m_first = FALSE;
    CString m_name;
    HICON m_icon = nullptr;
    HCURSOR m_cursor = nullptr;
    BOOL m_classRegistered = FALSE;
    HWND m_window = nullptr;
};

// A top-level window by class name (when given), else by exact title (when
// given): the window of a guard in this process; else a stand-in window for
// a running instance of this program, whose messages at and above WM_USER
// reach that instance's window (SendMessage returns its result; pointers in
// the parameters do not cross); else, on X11, a stand-in for another
// program's top-level window (by WM_CLASS or title), which can be activated
// but takes no messages. Null when none is found.
HWND OSPFindInstanceWindow(LPCTSTR className, LPCTSTR title);
// Restores the found window when minimized and brings it to the front.
BOOL OSPActivateInstanceWindow(HWND window);
