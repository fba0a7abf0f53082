// Shared pieces of the thumbnail strip's tests: an owner window that keeps
// the strip's notifications, real mouse events, and solid test pictures.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "imaging/image.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "testsupport/event_loop.h"

namespace oip_thumbnail_test {

// Owner maps this message number and MakeStrip hands the same one to the strip; if the two
// differed, no notification would reach received.
constexpr UINT kNotify = WM_APP + 21;

// A top-level window that records every notification it is posted.
class Owner : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> received;
    // Runs after the pair is stored, so a hook that reads received already finds the current
    // notification last. Left empty, it is skipped.
    std::function<void(WPARAM, LPARAM)> onNotify;

    explicit Owner(CRect rect = CRect(0, 0, 420, 420))
    {
        // Qt needs its application object before the first widget, so this comes ahead of
        // CreateEx.
        qm::platform::ui::EnsureApplication();
        CreateEx(0, nullptr, "Owner", WS_POPUP, rect, nullptr, 0);
        MapMessage(kNotify, [this](WPARAM code, LPARAM value) {
            received.emplace_back(code, value);
            if (onNotify)
                onNotify(code, value);
            return LRESULT(0);
        });
        ShowWindow(SW_SHOW);
    }
    // Destroying the window here, while received and onNotify still exist, keeps a late message
    // from reaching dead members.
    ~Owner() override { DestroyWindow(); }
    std::vector<LPARAM> Values(WPARAM code) const
    {
        std::vector<LPARAM> values;
        for (const auto& [c, v] : received)
            if (c == code)
                values.push_back(v);
        return values;
    }
    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const auto& r : received)
            codes.push_back(r.first);
        return codes;
    }
};

inline void Settle()
{
    // Handling one event can post others, hence several passes. The count is fixed, and nothing
    // here waits for a timer that is not yet due.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

inline void SendMouse(CWnd* window, QEvent::Type type, CPoint point, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* widget = window->GetWidget();
    const QPointF local(point.x, point.y);
    // Qt wants the buttons down after the event: a left press holds Left, a left release holds
    // none. A move holds the given button but reports NoButton as its cause, so by default it is a
    // drag; pass Qt::NoButton for a hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons(type == QEvent::MouseMove ? button : Qt::NoButton)
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, local, widget->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, modifiers);
    // The handlers have run when this returns, but anything they post waits for Settle.
    QCoreApplication::sendEvent(widget, &event);
}

inline void Click(CWnd* window, CPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(window, QEvent::MouseButtonPress, point, button, modifiers);
    SendMouse(window, QEvent::MouseButtonRelease, point, button, modifiers);
}

inline std::unique_ptr<COIPImage> Solid(DWORD width, DWORD height, BYTE red, BYTE green, BYTE blue)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->SetPixelRGB(x, y, red, green, blue);
    return image;
}

// A 2 x 2 strip of vertical flow filling the owner's 400 x 400 client area.
inline std::unique_ptr<COIPThumbnailCtrl> MakeStrip(Owner& owner, int columns = 2, int rows = 2,
                                                    CRect rect = CRect(0, 0, 400, 400))
{
    // The strip is a child of the owner's window, so declare the owner first and let the strip go
    // before it.
    auto strip = std::make_unique<COIPThumbnailCtrl>(1, columns, rows, TRUE, 128);
    strip->Create(WS_CHILD | WS_VISIBLE, rect, &owner, 10);
    strip->SetNotifyMessage(kNotify);
    Settle();  // shown and exposed, so that paints run
    return strip;
}

}  // namespace oip_thumbnail_test
