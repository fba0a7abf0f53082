// The resolver through which the rest of the process reads the windows
// behind this layer's handles (platform/window_resolver.h).
#include "platform/window_resolver.h"

#include <QApplication>
#include <QFontInfo>
#include <QVariant>


#include "message_queue.h"
#include "dc_impl.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"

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

// The font dialogs and controls show until WM_SETFONT gives another: the
// application's, as the layer's windows use it.
int MessageFont(WindowSystemFont* out)
{
    if (!out)
        return 0;
    *out = {};
    const QFont font = QApplication::font();
    const QFontInfo info(font);
    out->height = -info.pixelSize();
    out->weight = font.weight();
    out->italic = info.italic() ? 1 : 0;
    out->charset = 1;  // DEFAULT_CHARSET
    const QByteArray face = info.family().toUtf8();
    qm::platform::ui::CopyTextToBuffer(face.constData(), static_cast<size_t>(face.size()), out->faceName,
                                       sizeof(out->faceName));
    return 1;
}

int ScreenPixelsPerInch()
{
    return qm::ui::kScreenDpi;
}

const WindowResolver kResolver{sizeof(WindowResolver), IsWindowOfLayer, TextLength, Text, MessageFont,
                               ScreenPixelsPerInch};

}  // namespace

void RegisterWindowResolver()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && !application->property(kWindowResolverProperty).isValid())
        application->setProperty(kWindowResolverProperty,
                                 QVariant::fromValue(reinterpret_cast<quintptr>(&kResolver)));
}

}  // namespace qm::platform::ui::detail
