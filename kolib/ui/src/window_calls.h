// The calls of the library's controls on windows, through the process's
// window system (Ko/Window.h): each does nothing and answers 0 or null
// without a window system.
#pragma once

#include <QtGui/QFont>

#include "Ko/Window.h"

class QWidget;

namespace Vu::Window {

LONG_PTR Long(HWND window, int index);
void SetLong(HWND window, int index, LONG_PTR value);
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND Parent(HWND window);
void Invalidate(HWND window, bool erase = true);
RECT ClientRect(HWND window);
int Metric(int index);
// The window's Qt widget, to paint on and to own inner Qt parts.
QWidget* WidgetOf(HWND window);
// The Qt font of a font handle of any binary (platform core's GetObject);
// without one, the widget's font (or Qt's default).
QFont FontOf(HFONT font, const QWidget* fallback = nullptr);

}  // namespace Vu::Window
