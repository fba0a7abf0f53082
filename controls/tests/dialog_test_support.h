// Shared pieces of the dialog tests: real mouse clicks and typing, actions
// run once a modal run has started, snapshots of what a window shows, and
// the program backgrounds the application shell defines at start-up.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background_set.h"

namespace qm::test {

inline void ClickAt(QWidget* widget, QPointF point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

inline void ClickCentre(CWnd& control)
{
    QWidget* widget = control.GetWidget();
    ClickAt(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
}

// Key presses of the text's characters to the widget (as typing does).
inline void TypeInto(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Runs the action from the event loop, that is inside the modal run that
// the test starts next.
inline void Soon(std::function<void()> action, int delayMs = 0)
{
    QTimer::singleShot(delayMs, std::move(action));
}

// What the window shows, children included.
inline QImage Snapshot(CWnd& window)
{
    QWidget* widget = window.GetWidget();
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

inline QRgb ColourRgb(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The program backgrounds as the application shell defines them: 3 the
// dialog background (bitmap 136 over the application colour), 1 the
// application colour, 2 the title colour, 4 and 5 bitmaps. Removed again at
// the end of the scope.
class ProgramBackgrounds {
public:
    static constexpr COLORREF kApplicationColour = 0xE8D8C8;
    static constexpr COLORREF kTitleColour = 0xDB8A37;
    ProgramBackgrounds()
    {
        COSPBackgroundSet& set = OSPGetBackgroundSet();
        set.RemoveAll();
        COSPBackground* dialog = set.AddColor(3, 0, kApplicationColour);
        dialog->SetBitmap(136);
        set.AddColor(1, 0, kApplicationColour);
        set.AddColor(2, 0, kTitleColour);
        set.Add(4, 0)->SetBitmap(13062);
        set.Add(5, 0)->SetBitmap(13079);
    }
    ~ProgramBackgrounds() { OSPGetBackgroundSet().RemoveAll(); }
    ProgramBackgrounds(const ProgramBackgrounds&) = delete;
    ProgramBackgrounds& operator=(const ProgramBackgrounds&) = delete;
};

}  // namespace qm::test
