/*
 * Finds another program's top-level X11 window by parts of its title and class, activates the
 * first match, and registers this search as the running-window finder.
 */
#include "shell/other_applications.h"

#include "utility_ui/instance_x11_windows.h"

namespace {

bool ContainsNoCase(const CString& text, const char* part)
{
    // An empty part matches any text, so a search by title alone ignores the class.
    if (part == nullptr || *part == '\0')
        return true;
    CString haystack = text;
    CString needle = part;
    haystack.MakeUpper();
    needle.MakeUpper();
    return haystack.Find(needle) >= 0;
}

}  // namespace

BOOL FindAndActivateOtherApplicationWindow(const char* titleText, const char* classText)
{
    const bool noTitle = titleText == nullptr || *titleText == '\0';
    const bool noClass = classText == nullptr || *classText == '\0';
    // With both parts empty, the first window listed would match and be activated.
    if (noTitle && noClass)
        return FALSE;
    for (const OSPX11TopLevelWindow& window : OSPListX11TopLevelWindows()) {
        if (!ContainsNoCase(window.title, titleText))
            continue;
        if (!ContainsNoCase(window.className, classText) && !ContainsNoCase(window.instanceName, classText))
            continue;
        OSPActivateX11Window(window.window);
        return TRUE;
    }
    return FALSE;
}

void InstallOtherApplicationWindowFinder() { OSPSetRunningWindowFinder(FindAndActivateOtherApplicationWindow); }
