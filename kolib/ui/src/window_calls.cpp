/*
 * Forwards window calls to the process's window system. The wrappers look up their entry of the
 * resolver anew on each call and test it, and the window where one is needed, before calling, so
 * controls can use them without checks of their own. FontOf instead reads a font handle's
 * description and lays it over a fallback font.
 */
#include "window_calls.h"

#include <QtWidgets/QWidget>

#include <cstdlib>
#include <cstring>

#include "platform/dib_section.h"
#include "window_system.h"

namespace Vu::Window {

using qm::platform::WindowResolver;

LONG_PTR Long(HWND window, int index)
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getWindowLongPtr);
    return get && window ? get(window, index) : 0;
}

void SetLong(HWND window, int index, LONG_PTR value)
{
    if (const auto set = Ko::WindowSystemField(&WindowResolver::setWindowLongPtr); set && window)
        set(window, index, value);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto send = Ko::WindowSystemField(&WindowResolver::sendMessage);
    return send && window ? send(window, message, wParam, lParam) : 0;
}

LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Ko::WindowHandle::Default(window, message, wParam, lParam);
}

HWND Parent(HWND window)
{
    const auto parentOf = Ko::WindowSystemField(&WindowResolver::getParent);
    return parentOf && window ? parentOf(window) : nullptr;
}

void Invalidate(HWND window, bool erase)
{
    // The null rectangle stands for the whole client area.
    if (const auto invalidate = Ko::WindowSystemField(&WindowResolver::invalidateRect); invalidate && window)
        invalidate(window, nullptr, erase ? TRUE : FALSE);
}

RECT ClientRect(HWND window)
{
    // Zeroed first, so that without a window or window system the caller gets an empty rectangle.
    RECT client{};
    if (const auto get = Ko::WindowSystemField(&WindowResolver::getClientRect); get && window)
        get(window, &client);
    return client;
}

int Metric(int index)
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getSystemMetrics);
    return get ? get(index) : 0;
}

QWidget* WidgetOf(HWND window)
{
    const auto widgetOf = Ko::WindowSystemField(&WindowResolver::widgetOf);
    return widgetOf && window ? static_cast<QWidget*>(widgetOf(window)) : nullptr;
}

QFont FontOf(HFONT font, const QWidget* fallback)
{
    qm::platform::WindowSystemFont description{};
    QFont qt = fallback ? fallback->font() : QFont();
    // Only an answer of the full size counts as a font description; otherwise the fallback is
    // returned unchanged.
    if (font && GetObject(font, sizeof description, &description) == sizeof description) {
        // One byte longer than the field, so a name that fills it is still terminated.
        char face[sizeof description.faceName + 1] = {};
        std::memcpy(face, description.faceName, sizeof description.faceName);
        qt.setFamily(QString::fromUtf8(face));
        // The sign is dropped: -16 and 16 both give 16 pixels. Height 0 keeps the fallback's size.
        if (description.height)
            qt.setPixelSize(std::abs(description.height));
        // Weight 0 means unspecified and becomes 400, normal.
        qt.setWeight(static_cast<QFont::Weight>(description.weight ? description.weight : 400));
        qt.setItalic(description.italic != 0);
    }
    return qt;
}

}  // namespace Vu::Window
