// Stand-in windows for windows outside this process, so that code finding
// one gets a handle like any other: hidden windows of ours whose messages go
// where the real window is, or nowhere.
#pragma once

#include <string>

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

namespace qm::utility_ui {

// The stand-in for the window of the running instance of the name in
// another process: messages from WM_USER up go over the instance channel and
// come back with the answer. One per name; null when it cannot be made.
HWND InstanceWindowProxy(const std::string& name);
// The stand-in for another program's top-level X11 window, which takes no
// messages; it reports the window's title and class as its own. One per
// window, its title brought up to date on each call.
HWND X11WindowProxy(unsigned long window, const CString& title, const CString& className);

// What a stand-in stands for: the instance name or the X11 window.
struct ProxyTarget {
    std::string instanceName;
    unsigned long x11Window = 0;
};
// False for a handle that is no stand-in (our own windows).
bool FindProxyTarget(HWND window, ProxyTarget* target);

}  // namespace qm::utility_ui
