#include "utility_ui/single_instance.h"

#include <dirent.h>
#include <unistd.h>

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foreign_window_proxy.h"
#include "utility_ui/instance_x11_windows.h"

namespace {

// The guards of this process that hold their name (UI thread).
std::vector<COSPSingleInstance*>& Guards()
{
    static std::vector<COSPSingleInstance*> guards;
    return guards;
}

// Asks the running instance of the name, in another process, whether its
// window has the class or title.
HWND AskOtherInstance(const std::string& name, const char* className, const char* title)
{
    pid_t holder = 0;
    if (!COSPInstanceLock::FindHolder(name.c_str(), &holder, nullptr) || holder == getpid())
        return nullptr;
    _OSPInstanceRequest request{};
    request.kind = _OSPInstanceRequest::kFind;
    std::strncpy(request.className, className ? className : "", sizeof request.className - 1);
    std::strncpy(request.title, title ? title : "", sizeof request.title - 1);
    int64_t found = 0;
    if (!COSPInstanceChannel::Call(name.c_str(), request, &found) || found != 1)
        return nullptr;
    return qm::utility_ui::InstanceWindowProxy(name);
}

HWND FindOnX11(const char* className, const char* title)
{
    unsigned long window = OSPFindX11TopLevelWindow(className, title);
    if (!window)
        return nullptr;
    CString windowTitle, windowClass;
    OSPGetX11WindowTitleAndClass(window, windowTitle, windowClass);
    return qm::utility_ui::X11WindowProxy(window, windowTitle, windowClass);
}

// The names whose lock files are in the runtime folder.
std::vector<std::string> InstanceNames()
{
    std::vector<std::string> names;
    std::string folder = COSPInstanceLock::LockFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return names;
    const std::string suffix = ".instance";
    while (dirent* entry = readdir(dir)) {
        std::string file = entry->d_name;
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

BOOL COSPSingleInstance::Create(LPCTSTR name, HICON icon, HCURSOR cursor, BOOL)
{
    if (m_lock.IsOpen())
        return m_first;
    m_name = name ? name : "";
    m_icon = icon;
    m_cursor = cursor;
    // No guard at all counts as first, so that the program still starts.
    m_first = !m_lock.Open(m_name) || m_lock.IsHeld();
    if (m_first && m_lock.IsHeld()) {
        m_classRegistered = m_channel.Open(m_name);
        Guards().push_back(this);
    }
    return m_first;
}

void COSPSingleInstance::Release()
{
    auto& guards = Guards();
    guards.erase(std::remove(guards.begin(), guards.end(), this), guards.end());
    m_channel.Close();
    m_lock.Release();
    m_first = FALSE;
    m_classRegistered = FALSE;
    m_window = nullptr;
}

void COSPSingleInstance::SetInstanceWindow(CWnd* window)
{
    m_window = window ? window->GetSafeHwnd() : nullptr;
    m_channel.SetWindow(window);
    m_lock.PublishWindow(reinterpret_cast<uintptr_t>(m_window));
}

HWND OSPFindInstanceWindow(LPCTSTR className, LPCTSTR title)
{
    const bool byClass = className && *className;
    const bool byTitle = title && *title;
    if (byClass) {
        for (COSPSingleInstance* guard : Guards())
            if (guard->GetName() == className && ::IsWindow(guard->GetInstanceWindow()))
                return guard->GetInstanceWindow();
        if (HWND found = AskOtherInstance(className, className, nullptr))
            return found;
        if (HWND found = FindOnX11(className, nullptr))
            return found;
    }
    if (byTitle) {
        for (COSPSingleInstance* guard : Guards()) {
            CWnd* window = CWnd::FromHandle(guard->GetInstanceWindow());
            CString text;
            if (window)
                window->GetWindowText(text);
            if (window && text == title)
                return window->GetSafeHwnd();
        }
        for (const std::string& name : InstanceNames())
            if (HWND found = AskOtherInstance(name, nullptr, title))
                return found;
        if (HWND found = FindOnX11(nullptr, title))
            return found;
    }
    return nullptr;
}

BOOL OSPActivateInstanceWindow(HWND window)
{
    if (qm::utility_ui::ProxyTarget target; qm::utility_ui::FindProxyTarget(window, &target)) {
        if (target.x11Window)
            return OSPActivateX11Window(target.x11Window);
        _OSPInstanceRequest request{};
        request.kind = _OSPInstanceRequest::kActivate;
        int64_t result = 0;
        return COSPInstanceChannel::Call(target.instanceName.c_str(), request, &result) && result == 1;
    }
    CWnd* local = CWnd::FromHandle(window);
    if (!local)
        return FALSE;
    QWidget* widget = local->GetWidget();
    if (widget && widget->isMinimized())
        local->ShowWindow(SW_RESTORE);
    return local->SetForegroundWindow();
}
