// Shared pieces of the viewing windows' tests: running an action once a
// modal window shows, and finding a client point by a hit test.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/ui/wnd.h"

namespace qm::test {

// Runs the action once the window exists and shows (a modal run's window is
// made inside DoModal).
inline void WhenShown(CWnd& window, std::function<void()> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &window, action] {
        if (!window.GetSafeHwnd() || !window.GetWidget() || !window.GetWidget()->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

// The first client point of the rectangle for which the test holds.
inline bool FindPoint(const CRect& area, const std::function<bool(CPoint)>& test, CPoint& found)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (test(CPoint(x, y))) {
                found = CPoint(x, y);
                return true;
            }
    return false;
}

}  // namespace qm::test

#include <QCoreApplication>

#include "controls/graphic_button_list.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/ui/dialog.h"
#include "testsupport/mouse_events.h"
#include "controls/button_slider_container.h"
#include "platform/ui/window_list.h"

namespace qm::test {

inline void SettleEvents()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Opens the viewer's drawers and clicks the toolbar button with the mouse.
inline bool ClickViewerButton(COIPImageViewerControl& viewer, UINT command)
{
    if (!viewer.GetToolbarButtons(OIPIV_TOOLBAR_LEFT))
        viewer.CreateToolbar();
    viewer.ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    SettleEvents();
    COCTRLPButton* button = nullptr;
    for (DWORD which : {OIPIV_TOOLBAR_LEFT, OIPIV_TOOLBAR_RIGHT})
        if (COCTRLPButtonSliderContainer* buttons = viewer.GetToolbarButtons(which); buttons && !button)
            button = buttons->FindButton(command);
    if (!button || !button->GetSafeHwnd())
        return false;
    CRect rect;
    button->GetClientRect(&rect);
    Click(*button, rect.CenterPoint());
    SettleEvents();
    return true;
}

// Clicks the entry of that id in a shown graphic button list (a pop-up too).
inline bool ClickListEntry(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetIdAt(i) == id) {
            CRect rect = list.GetEntryScreenRect(i);
            list.ScreenToClient(&rect);
            Click(list, rect.CenterPoint());
            SettleEvents();
            return true;
        }
    return false;
}

inline void ClickWindowCentre(CWnd& window)
{
    CRect rect;
    window.GetClientRect(&rect);
    Click(window, rect.CenterPoint());
    SettleEvents();
}

// The front-most shown dialog of a modal run, or null.
inline CDialog* RunningModalDialog()
{
    CDialog* found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(window));
            if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                *reinterpret_cast<CDialog**>(lParam) = dialog;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs the action on the first shown modal dialog of type T.
template <typename T>
inline void WhenModalDialog(std::function<void(T&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = dynamic_cast<T*>(RunningModalDialog());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        action(*dialog);
    });
    poll->start();
}

}  // namespace qm::test
