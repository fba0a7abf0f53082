#include "platform/ui/cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/resources.h"
#include "platform/ui/icon.h"
#include "platform/ui/ui_application.h"
#include "wnd_internals.h"

namespace {

// A cursor's handle is its Windows resource number.
Qt::CursorShape ShapeOf(uintptr_t id, bool* known)
{
    *known = true;
    switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: *known = false; return Qt::ArrowCursor;
    }
}

HCURSOR g_current = nullptr;

// MAKEINTRESOURCE names are below 0x10000; anything above is a string.
bool IsNumberedName(LPCTSTR name)
{
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

std::string UpperCase(const char* text)
{
    std::string upper(text);
    for (char& c : upper)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper;
}

// A resource cursor is loaded once and shared, as LoadCursor's handles are
// on Windows: callers never destroy them.
HCURSOR LoadNamedCursor(const char* name)
{
    static std::mutex lock;
    static std::map<std::string, HCURSOR> loaded;
    const std::string key = UpperCase(name);
    std::lock_guard guard(lock);
    if (auto found = loaded.find(key); found != loaded.end())
        return found->second;
    const auto bytes = qm::platform::FindNamedResource(qm::platform::kResourceTypeCursor, key.c_str());
    if (!bytes)
        return nullptr;
    QImage picture;
    if (!picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "PNG"))
        return nullptr;
    bool xRead = false;
    bool yRead = false;
    const int x = picture.text(QStringLiteral("HotSpotX")).toInt(&xRead);
    const int y = picture.text(QStringLiteral("HotSpotY")).toInt(&yRead);
    // A hot spot outside the picture would click where nothing is drawn.
    const QPoint hotSpot = (xRead && yRead && picture.rect().contains(x, y)) ? QPoint(x, y) : QPoint(0, 0);
    const HCURSOR cursor = qm::ui::CreateCursorFromImage(picture, hotSpot.x(), hotSpot.y());
    if (cursor != nullptr)
        loaded.emplace(key, cursor);
    return cursor;
}

// The Qt form of a handle: a standard shape or a picture with its hot spot.
bool CursorOf(HCURSOR cursor, QCursor* out)
{
    if (cursor == nullptr)
        return false;
    bool known = false;
    const Qt::CursorShape shape = ShapeOf(reinterpret_cast<uintptr_t>(cursor), &known);
    if (known) {
        *out = QCursor(shape);
        return true;
    }
    QImage picture;
    int hotX = 0;
    int hotY = 0;
    if (!qm::ui::CursorPicture(cursor, &picture, &hotX, &hotY))
        return false;
    *out = QCursor(QPixmap::fromImage(picture), hotX, hotY);
    return true;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE, LPCTSTR name)
{
    if (name == nullptr)
        return nullptr;
    if (!IsNumberedName(name))
        return LoadNamedCursor(name);
    bool known = false;
    ShapeOf(reinterpret_cast<uintptr_t>(name), &known);
    return known ? reinterpret_cast<HCURSOR>(const_cast<char*>(name)) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    qm::platform::ui::EnsureApplication();
    const HCURSOR old = g_current;
    QCursor shape;
    const bool known = CursorOf(cursor, &shape);
    // Inside WM_SETCURSOR the cursor is the window's own, as on Windows it
    // holds while the mouse stays over the window.
    if (QWidget* target = qm::platform::ui::detail::CursorTarget()) {
        if (known)
            target->setCursor(shape);
        else
            target->unsetCursor();
        return old;
    }
    if (known) {
        if (g_current)
            QGuiApplication::changeOverrideCursor(shape);
        else
            QGuiApplication::setOverrideCursor(shape);
        g_current = cursor;
    } else if (!cursor && g_current) {
        QGuiApplication::restoreOverrideCursor();
        g_current = nullptr;
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_current;
}

namespace {

struct CursorData {
    QImage picture;
    int hotX = 0;
    int hotY = 0;
};

std::mutex& PicturesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<HCURSOR, std::unique_ptr<CursorData>>& Pictures()
{
    static std::map<HCURSOR, std::unique_ptr<CursorData>> pictures;
    return pictures;
}

}  // namespace

HCURSOR qm::ui::CreateCursorFromImage(const QImage& image, int hotX, int hotY)
{
    if (image.isNull() || hotX < 0 || hotY < 0)
        return nullptr;
    auto data = std::make_unique<CursorData>();
    data->picture = image.convertToFormat(QImage::Format_ARGB32);
    data->hotX = hotX;
    data->hotY = hotY;
    const auto handle = reinterpret_cast<HCURSOR>(data.get());
    std::lock_guard guard(PicturesLock());
    Pictures()[handle] = std::move(data);
    return handle;
}

bool qm::ui::CursorPicture(HCURSOR cursor, QImage* picture, int* hotX, int* hotY)
{
    std::lock_guard guard(PicturesLock());
    auto found = Pictures().find(cursor);
    if (found == Pictures().end())
        return false;
    if (picture)
        *picture = found->second->picture;
    if (hotX)
        *hotX = found->second->hotX;
    if (hotY)
        *hotY = found->second->hotY;
    return true;
}

CWaitCursor::CWaitCursor()
{
    qm::platform::ui::EnsureApplication();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_active = true;
}

CWaitCursor::~CWaitCursor()
{
    Restore();
}

void CWaitCursor::Restore()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
    m_active = false;
}
