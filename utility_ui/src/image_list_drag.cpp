#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>

#include "platform/ui/gdi_qt.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility_ui/image_list.h"

namespace {

// The translucent picture following the cursor. A plain Qt widget, not a
// window of the layer: drop targets are found under it by the layer's own
// window list.
class DragPicture : public QWidget {
public:
    explicit DragPicture(QImage picture)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus),
          m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(m_picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(0.6);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

struct DragState {
    std::unique_ptr<DragPicture> picture;
    QPoint hotSpot;
    HWND lock = nullptr;
    QPoint position;  // the cursor's point, in the lock's coordinates
    bool entered = false;
};

DragState& Drag()
{
    static DragState state;
    return state;
}

// The lock window's upper-left corner on the screen; the screen's origin
// without a lock (or when the lock has gone).
QPoint LockOrigin(HWND lock)
{
    CWnd* window = lock ? CWnd::FromHandle(lock) : nullptr;
    if (window == nullptr)
        return QPoint(0, 0);
    CRect frame;
    window->GetWindowRect(frame);
    return QPoint(frame.left, frame.top);
}

void Place()
{
    DragState& drag = Drag();
    if (drag.picture)
        drag.picture->move(LockOrigin(drag.lock) + drag.position - drag.hotSpot);
}

}  // namespace

BOOL COSPImageList::BeginDrag(int image, CPoint hotSpot)
{
    DragState& drag = Drag();
    if (drag.picture || image < 0 || image >= GetImageCount())
        return FALSE;
    qm::platform::ui::EnsureApplication();
    QImage picture;
    if (!GetPicture(image, &picture))
        return FALSE;
    drag.picture = std::make_unique<DragPicture>(std::move(picture));
    drag.hotSpot = QPoint(hotSpot.x, hotSpot.y);
    drag.lock = nullptr;
    drag.entered = false;
    return TRUE;
}

BOOL COSPImageList::DragEnter(CWnd* lockWindow, CPoint point)
{
    DragState& drag = Drag();
    if (!drag.picture)
        return FALSE;
    drag.lock = lockWindow ? lockWindow->GetSafeHwnd() : nullptr;
    drag.position = QPoint(point.x, point.y);
    drag.entered = true;
    Place();
    drag.picture->show();
    drag.picture->raise();
    return TRUE;
}

BOOL COSPImageList::DragMove(CPoint point)
{
    DragState& drag = Drag();
    if (!drag.picture)
        return FALSE;
    drag.position = QPoint(point.x, point.y);
    Place();
    return TRUE;
}

BOOL COSPImageList::DragLeave(CWnd* /*lockWindow*/)
{
    DragState& drag = Drag();
    if (!drag.picture)
        return FALSE;
    drag.picture->hide();
    drag.entered = false;
    return TRUE;
}

void COSPImageList::EndDrag()
{
    DragState& drag = Drag();
    drag.picture.reset();
    drag.lock = nullptr;
    drag.entered = false;
}

BOOL COSPImageList::DragShowNolock(BOOL show)
{
    DragState& drag = Drag();
    if (!drag.picture)
        return FALSE;
    if (show) {
        Place();
        drag.picture->show();
    } else {
        drag.picture->hide();
    }
    return TRUE;
}

BOOL COSPImageList::GetDragImageScreenRect(LPRECT rect)
{
    DragState& drag = Drag();
    if (rect == nullptr || !drag.picture || !drag.picture->isVisible())
        return FALSE;
    const QRect where = drag.picture->geometry();
    *rect = RECT{where.left(), where.top(), where.left() + where.width(), where.top() + where.height()};
    return TRUE;
}
