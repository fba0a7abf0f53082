// This copy of the layer as the guest of the copy that made the process's Qt
// application (guest_layer.h).
#include "guest_layer.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "message_queue.h"
#include "wnd_internals.h"
#include "platform/ui/wnd.h"

namespace qm::platform::ui::detail {
namespace {

// Read on other threads too (IsWindow, posts): the record found by the UI
// thread's last look.
std::atomic<const WindowResolver*> g_lastHost{nullptr};

// Whether the host's record is big enough to hold the field.
template <typename Field>
bool Has(const WindowResolver* record, Field WindowResolver::*field)
{
    if (!record)
        return false;
    const auto* base = reinterpret_cast<const char*>(record);
    const auto* at = reinterpret_cast<const char*>(&(record->*field));
    return static_cast<size_t>(at - base) + sizeof(Field) <= record->size && record->*field != nullptr;
}

struct Hosting {
    std::mutex mutex;
    std::unordered_set<uintptr_t> handles;  // of this copy's windows
    const WindowResolver* classRegisteredWith = nullptr;
    std::string className;
};

Hosting& hosting()
{
    static Hosting h;
    return h;
}

// The procedure of this copy's windows in the host's table: what the host
// (or another copy) sends or posts to the handle reaches this copy's window.
// Before this copy knows the handle (the host's creation messages) and after
// it let the handle go (its destruction messages), the host's default runs.
LRESULT GuestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The host's copy of this copy's popup menu: this copy updated its own
    // items before the copy was made, and the host's menu handles mean
    // nothing here.
    if (message == WM_INITMENUPOPUP)
        return 0;
    if (CWnd* own = LookUpOwnWindow(window))
        return own->SendMessage(message, wParam, lParam);
    const WindowResolver* host = HostWindowSystem();
    return Has(host, &WindowResolver::defWindowProc) ? host->defWindowProc(window, message, wParam, lParam) : 0;
}

// The stand-ins of host windows met so far, kept while this copy lives: a
// dialog of this copy may still name one as its parent after the host
// window went, and the host never hands a number out twice.
// When this copy's binary is unloaded they go first, so that no host widget
// calls back into code that is gone.
struct StandIns {
    std::unordered_map<uintptr_t, CWnd*> windows;
    ~StandIns()
    {
        for (auto& [handle, window] : windows) {
            window->StandForHostWindow(nullptr, nullptr);
            delete window;
        }
    }
};

std::unordered_map<uintptr_t, CWnd*>& standIns()
{
    static StandIns held;
    return held.windows;
}

LRESULT ForwardToHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendToHost(window, message, wParam, lParam);
}

}  // namespace

const WindowResolver* HostWindowSystem()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    if (QThread::currentThread() != application->thread())
        return g_lastHost.load();
    const QVariant held = application->property(kWindowResolverProperty);
    const auto* record = held.isValid() ? reinterpret_cast<const WindowResolver*>(held.value<quintptr>()) : nullptr;
    if (record == OwnWindowResolver())
        record = nullptr;
    g_lastHost.store(record);
    return record;
}

HWND TakeHostHandle()
{
    const WindowResolver* host = HostWindowSystem();
    if (!Has(host, &WindowResolver::createWindow) || !Has(host, &WindowResolver::registerClass))
        return nullptr;
    std::string className;
    {
        std::lock_guard lock(hosting().mutex);
        if (hosting().classRegisteredWith != host) {
            // One class per copy: several guests may share the host.
            char name[64];
            std::snprintf(name, sizeof name, "QmGuestWindow.%p", reinterpret_cast<void*>(&GuestProcedure));
            const WindowSystemClass windowClass{0, GuestProcedure, 0, name};
            const uint32_t status = host->registerClass(&windowClass);
            if (status != 0 && status != 1410)  // ERROR_CLASS_ALREADY_EXISTS: registered with this host before
                return nullptr;
            hosting().classRegisteredWith = host;
            hosting().className = name;
        }
        className = hosting().className;
    }
    // Hidden and without a parent: the host's window only stands for the
    // handle; this copy's widget is the window the user sees.
    const HWND handle = host->createWindow(0, className.c_str(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    if (handle) {
        std::lock_guard lock(hosting().mutex);
        hosting().handles.insert(reinterpret_cast<uintptr_t>(handle));
    }
    return handle;
}

void ReleaseHostHandle(HWND handle)
{
    {
        std::lock_guard lock(hosting().mutex);
        if (!hosting().handles.erase(reinterpret_cast<uintptr_t>(handle)))
            return;
    }
    const WindowResolver* host = HostWindowSystem();
    if (Has(host, &WindowResolver::destroyWindow))
        host->destroyWindow(handle);
}

CWnd* HostWindow(HWND handle)
{
    const WindowResolver* host = HostWindowSystem();
    if (!handle || !Has(host, &WindowResolver::isWindow) || !host->isWindow(handle))
        return nullptr;
    {
        std::lock_guard lock(hosting().mutex);
        if (hosting().handles.count(reinterpret_cast<uintptr_t>(handle)))
            return nullptr;  // one of this copy's, not yet (or no longer) in its table
    }
    auto& map = standIns();
    auto it = map.find(reinterpret_cast<uintptr_t>(handle));
    if (it != map.end())
        return it->second;
    QWidget* widget = Has(host, &WindowResolver::widgetOf) ? static_cast<QWidget*>(host->widgetOf(handle)) : nullptr;
    auto* standIn = new CWnd;
    standIn->internals()->procedure = ForwardToHost;
    standIn->StandForHostWindow(handle, widget);
    map.emplace(reinterpret_cast<uintptr_t>(handle), standIn);
    return standIn;
}

bool IsHostWindow(HWND handle)
{
    const WindowResolver* host = HostWindowSystem();
    return handle && Has(host, &WindowResolver::isWindow) && host->isWindow(handle) != 0;
}

bool PostToHost(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowResolver* host = HostWindowSystem();
    return handle && Has(host, &WindowResolver::postMessage) && host->postMessage(handle, message, wParam, lParam);
}

LRESULT SendToHost(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WindowResolver* host = HostWindowSystem();
    return handle && Has(host, &WindowResolver::sendMessage) ? host->sendMessage(handle, message, wParam, lParam) : 0;
}

bool HostMessageBox(HWND owner, const char* text, const char* caption, UINT type, int* answer)
{
    const WindowResolver* host = HostWindowSystem();
    if (!Has(host, &WindowResolver::messageBox))
        return false;
    *answer = host->messageBox(owner, text, caption, type);
    return true;
}

}  // namespace qm::platform::ui::detail

void CWnd::StandForHostWindow(HWND handle, QWidget* widget)
{
    if (m_widget)
        QObject::disconnect(m_widget, nullptr, m_internals.get(), nullptr);
    m_hWnd = handle;
    m_widget = widget;
    m_internals->widget = widget;
    if (widget)
        QObject::connect(widget, &QObject::destroyed, m_internals.get(), [this] { m_widget = nullptr; });
}
