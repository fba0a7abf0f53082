/*
 * Converts library strings to Qt text and asks the window system record for the widget behind a
 * window; a missing record entry gives null or false.
 */
#include "shell_support.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "window_system.h"

namespace Vu::Shell {

QString Text(const KoString* text)
{
    return text && text->data ? QString::fromUtf8(text->data, static_cast<qsizetype>(text->length)) : QString();
}

QStringList List(const KoString* list)
{
    QStringList texts;
    if (!list || !list->data)
        return texts;
    const char* at = list->data;
    const char* end = list->data + list->length;
    while (at < end) {
        const char* stop = at;
        while (stop < end && *stop)
            ++stop;
        // An empty text ends the list: a, NUL, b, NUL, NUL, c gives a and b.
        if (stop == at)
            break;
        texts.push_back(QString::fromUtf8(at, stop - at));
        at = stop + 1;
    }
    return texts;
}

bool HaveWindows()
{
    // The cast fails for an application object without widget support.
    return Ko::WindowSystemField(&qm::platform::WindowResolver::widgetOf) &&
           qobject_cast<QApplication*>(QCoreApplication::instance());
}

QWidget* OwnerWidget(HWND owner)
{
    const auto widgetOf = Ko::WindowSystemField(&qm::platform::WindowResolver::widgetOf);
    return widgetOf && owner ? static_cast<QWidget*>(widgetOf(owner)) : nullptr;
}

}  // namespace Vu::Shell
