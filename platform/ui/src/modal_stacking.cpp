#include "platform/ui/modal_stacking.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui/wnd.h"
#include "wnd_internals.h"

namespace qm::platform::ui {
namespace {

bool StaysOnTop(const QWidget* widget)
{
    return widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Tool tips and open menus stay on top only for a moment and go when the
// modal window takes the input; they are no reason to change its place.
bool IsLastingStayOnTopWindow(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && widget->isVisible() && !widget->isMinimized() &&
           StaysOnTop(widget);
}

}  // namespace

bool KeepModalAboveStayOnTopWindows(QWidget* modal)
{
    if (modal == nullptr || StaysOnTop(modal))
        return false;
    bool blocksOne = false;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != modal && IsLastingStayOnTopWindow(window))
            blocksOne = true;
    if (!blocksOne)
        return false;
    if (CWnd* window = detail::WindowOfWidget(modal)) {
        ::SetWindowPos(window->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return true;
    }
    // Qt hides a window whose flags change; a shown one comes back.
    const bool visible = modal->isVisible();
    modal->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible)
        modal->show();
    return true;
}

}  // namespace qm::platform::ui
