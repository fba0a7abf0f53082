// What the shell dialogs share: library strings of their records as Qt text,
// the lists of texts packed into one string, and the owner's widget.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "Ko/String.h"
#include "platform/win_messages.h"

class QWidget;

namespace Vu::Shell {

// The text of a library string; an absent string reads as empty text.
QString Text(const KoString* text);
// The NUL-terminated texts of a list string, up to the first empty text
// (or the string's end).
QStringList List(const KoString* list);
// Whether the process has windows to show dialogs with: the UI layer's
// record and a widget application.
bool HaveWindows();
// The widget of a window of the UI layer, null for none.
QWidget* OwnerWidget(HWND owner);

}  // namespace Vu::Shell
