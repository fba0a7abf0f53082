// What a CWnd keeps on the Qt side (private).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

#include "platform/ui/wnd.h"

class QScrollBar;
class QTimer;

// Turns the widget's Qt events into the window's messages and keeps the
// window's Qt-side state.
struct CWnd::Internals : public QObject {
    explicit Internals(CWnd* owner) : window(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    CWnd* window;
    QPointer<QWidget> widget;
    CWnd* parent = nullptr;
    std::vector<CWnd*> children;
    std::map<UINT_PTR, QTimer*> timers;
    // Set by DefWindowProc(WM_PAINT): Qt paints the widget itself.
    bool defaultPaint = false;
    // Geometry changes made through the window's own calls, not by the user.
    int programmaticResize = 0;
    bool trackLeave = false;
    bool redraw = true;
    // The message being handled, for CWnd::Default.
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Current> current;

    // The window's own scroll bars, made when first needed.
    struct Bar {
        QScrollBar* widget = nullptr;
        int minimum = 0;
        int maximum = 100;  // Windows' default range
        UINT page = 0;
        int position = 0;
        bool enabled = true;
    };
    Bar bars[2];
    // Places the own bars along the edges; their thickness leaves the client area.
    void LayoutBars();
    void SyncBar(int which);
    int BarThickness() const;
};

// Plain window widget: the background is the window colour.
class WndWidget : public QWidget {
public:
    explicit WndWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
    {
        setAutoFillBackground(true);
    }
};
