// The resolver through which the rest of the process reads the windows
// behind this layer's handles (platform/window_resolver.h).
#include "platform/window_resolver.h"

#include <QCoreApplication>
#include <QVariant>

#include "message_queue.h"
#include "platform/ui/win_messages.h"

namespace qm::platform::ui::detail {
namespace {

int IsWindowOfLayer(HWND window)
{
    return IsWindow(window) ? 1 : 0;
}

int TextLength(HWND window)
{
    if (!IsWindow(window))
        return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

int Text(HWND window, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!IsWindow(window))
        return 0;
    return static_cast<int>(
        SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

const WindowResolver kResolver{sizeof(WindowResolver), IsWindowOfLayer, TextLength, Text};

}  // namespace

void RegisterWindowResolver()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && !application->property(kWindowResolverProperty).isValid())
        application->setProperty(kWindowResolverProperty,
                                 QVariant::fromValue(reinterpret_cast<quintptr>(&kResolver)));
}

}  // namespace qm::platform::ui::detail
