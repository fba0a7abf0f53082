#include "foreign_window_proxy.h"

#include <map>
#include <memory>

#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility_ui/instance_channel.h"

namespace {

class ForeignWindowProxy : public CWnd {
public:
    ForeignWindowProxy(std::string name, unsigned long x11Window) : m_name(std::move(name)), m_x11Window(x11Window)
    {
    }
    bool Make(const CString& title, const CString& className)
    {
        qm::platform::ui::EnsureApplication();
        m_ready = Create(className, title, WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0) != FALSE;
        return m_ready;
    }
    const std::string& Name() const { return m_name; }
    unsigned long X11Window() const { return m_x11Window; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!m_ready || message < WM_USER)
            return CWnd::WindowProc(message, wParam, lParam);
        if (m_x11Window)
            return 0;
        _OSPInstanceRequest request{};
        request.kind = _OSPInstanceRequest::kSend;
        request.message = message;
        request.wParam = wParam;
        request.lParam = lParam;
        int64_t result = 0;
        COSPInstanceChannel::Call(m_name.c_str(), request, &result);
        return static_cast<LRESULT>(result);
    }

private:
    std::string m_name;
    unsigned long m_x11Window;
    bool m_ready = false;
};

// By instance name, or "x11:" and the window number.
std::map<std::string, std::unique_ptr<ForeignWindowProxy>>& Proxies()
{
    static std::map<std::string, std::unique_ptr<ForeignWindowProxy>> proxies;
    return proxies;
}

ForeignWindowProxy* ProxyFor(const std::string& key, unsigned long x11Window, const CString& title,
                             const CString& className)
{
    auto& slot = Proxies()[key];
    if (!slot || !::IsWindow(slot->GetSafeHwnd())) {
        slot = std::make_unique<ForeignWindowProxy>(key, x11Window);
        if (!slot->Make(title, className)) {
            Proxies().erase(key);
            return nullptr;
        }
    }
    return slot.get();
}

}  // namespace

namespace qm::utility_ui {

HWND InstanceWindowProxy(const std::string& name)
{
    ForeignWindowProxy* proxy = ProxyFor(name, 0, "", "");
    return proxy ? proxy->GetSafeHwnd() : nullptr;
}

HWND X11WindowProxy(unsigned long window, const CString& title, const CString& className)
{
    if (!window)
        return nullptr;
    ForeignWindowProxy* proxy = ProxyFor("x11:" + std::to_string(window), window, title, className);
    if (!proxy)
        return nullptr;
    CString current;
    proxy->GetWindowText(current);
    if (current != title)
        proxy->SetWindowText(title);
    return proxy->GetSafeHwnd();
}

bool FindProxyTarget(HWND window, ProxyTarget* target)
{
    if (!window)
        return false;
    for (auto& [key, proxy] : Proxies())
        if (proxy->GetSafeHwnd() == window) {
            if (target) {
                target->x11Window = proxy->X11Window();
                target->instanceName = proxy->X11Window() ? std::string() : proxy->Name();
            }
            return true;
        }
    return false;
}

}  // namespace qm::utility_ui
