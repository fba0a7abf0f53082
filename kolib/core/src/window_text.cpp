#include "window_text.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

namespace Vu {
namespace {

// A stale or foreign handle is answered like an unknown window, never
// dereferenced.
QWindow* WindowOfHandle(HWND handle)
{
    if (!handle || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWindow* window : QGuiApplication::allWindows())
        if (HandleOfWindow(window) == handle)
            return window;
    return nullptr;
}

}  // namespace

HWND HandleOfWindow(QWindow* window) noexcept
{
    return reinterpret_cast<HWND>(window);
}

std::u16string GetWindowText(HWND handle)
{
    QWindow* window = WindowOfHandle(handle);
    if (!window)
        return {};
    const QString text = window->title();
    const auto length = static_cast<size_t>(text.size());
    if (length == 0)
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), length);
}

}  // namespace Vu
