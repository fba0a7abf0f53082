// Ko_CreateDragDrop: the drop target of a window of the UI layer. An event
// filter on the window's widget turns Qt's drag events into the handler's
// calls, with a data object holding a copy of the drag's text and local
// files.
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "Ko/DragDrop.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "platform/drop_files.h"
#include "platform/win_error.h"
#include "shell_support.h"
#include "window_system.h"

namespace Vu {
namespace {

// GUID is a plain 16-byte structure without padding, so comparing its bytes compares its value.
bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What was dragged, copied when the drag reached the window.
class MimeDataObject final : public IDataObject {
public:
    // The constructor copies everything out of the QMimeData because Qt owns that object only for
    // the duration of the event, while a handler may keep this one longer through AddRef. A null
    // data leaves an object that offers no format.
    MimeDataObject(const QMimeData* data, POINT point) : m_point(point)
    {
        if (!data)
            return;
        m_hasText = data->hasText();
        m_text = data->text();
        m_uriList = data->data("text/uri-list").toStdString();
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (SameGuid(iid, IUnknown::IID) || SameGuid(iid, IDataObject::IID)) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is held in a local because the object may be gone by the time it is returned.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        *medium = STGMEDIUM{};
        // The same test answers QueryGetData, so a format refused there fails here with the same
        // code. The medium has been cleared by now, which leaves a failed call with nothing for
        // the caller to free.
        const HRESULT offered = QueryGetData(format);
        if (FAILED(offered) || offered == S_FALSE)
            return offered == S_FALSE ? DV_E_FORMATETC : offered;
        HGLOBAL block = nullptr;
        if (format->cfFormat == CF_UNICODETEXT) {
            // Room for the text and a terminating zero: "ab" takes (2 + 1) * 2 = 6 bytes. Only the
            // first 4 are copied below, since GHND zero-fills the block and so supplies the
            // terminator.
            const auto bytes = static_cast<size_t>(m_text.size() + 1) * sizeof(char16_t);
            block = GlobalAlloc(GHND, bytes);
            if (void* at = GlobalLock(block)) {
                std::memcpy(at, m_text.utf16(), bytes - sizeof(char16_t));
                GlobalUnlock(block);
            }
        } else {
            // QueryGetData lets through only CF_UNICODETEXT and CF_HDROP, so this branch is the
            // file list.
            block = reinterpret_cast<HGLOBAL>(qm::platform::MakeDropFiles(Paths(), m_point));
        }
        if (!block)
            return E_OUTOFMEMORY;
        // The caller owns the block from here on: pUnkForRelease is still null from the reset
        // above, so ReleaseStgMedium frees the memory itself.
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format)
            return E_INVALIDARG;
        if (format->dwAspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        if (format->cfFormat == CF_UNICODETEXT && m_hasText)
            return S_OK;
        // Files count as offered only when the URI list yields at least one local path; a drag of
        // web links alone is refused for CF_HDROP.
        if (format->cfFormat == CF_HDROP && !Paths().empty())
            return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override
    {
        if (out)
            *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    std::vector<std::string> Paths() const { return qm::platform::LocalPathsFromUriList(m_uriList); }

    // The count starts at 1 for the creator, which OnEvent gives up once the handler's call has
    // returned. A handler that wants the data afterwards must take its own reference.
    std::atomic<ULONG> m_references{1};
    // The drag position in the widget's own coordinates, passed on into the CF_HDROP block.
    POINT m_point;
    bool m_hasText = false;
    QString m_text;
    std::string m_uriList;
};

// Builds the MK_ bit mask that OLE handlers expect from Qt's button and modifier flags. The left
// button held with Ctrl gives 0x0001 | 0x0008 = 0x0009.
DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        state |= MK_ALT;
    return state;
}

class DropTarget;

// Sits on the window's widget while the target lives.
class DropEvents final : public QObject {
public:
    // The widget becomes the QObject parent, so the filter is destroyed with the widget if the
    // target has not removed it earlier.
    DropEvents(QWidget* widget, DropTarget* target) : QObject(widget), m_target(target) {}
    // Cuts the link to the target, after which eventFilter lets events through to the widget
    // untouched.
    void Forget() { m_target = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropTarget* m_target;
};

class DropTarget final : public IDropTarget, public Ko::IDragDrop {
public:
    // The widget must not be null, while the handler may be. The target holds a reference on the
    // handler until its own last Release.
    DropTarget(HWND window, Ko::IDropHandler* handler, QWidget* widget)
        : m_window(window), m_handler(handler), m_widget(widget)
    {
        if (m_handler)
            m_handler->AddRef();
        // Read before the flag is switched on below, so that Revoke can put back the widget's
        // earlier setting. Qt delivers drag events only to widgets that accept drops.
        m_hadDrops = widget->acceptDrops();
        m_events = new DropEvents(widget, this);
        widget->installEventFilter(m_events);
        widget->setAcceptDrops(true);
    }

    // Both interfaces share the count; only IDropTarget and IUnknown are
    // handed out.
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return SetError(E_POINTER);
        if (SameGuid(iid, IUnknown::IID) || SameGuid(iid, IDropTarget::IID)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return SetError(E_NOINTERFACE);
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            // The filter goes first, so no drag event can reach the handler once its reference has
            // been given up.
            Revoke();
            if (m_handler)
                m_handler->Release();
            delete this;
        }
        return left;
    }

    HRESULT ShowDragImage() override { return S_OK; }
    HRESULT HideDragImage() override { return S_OK; }

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override
    {
        return Pass(data, keyState, point, effect, false);
    }
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override
    {
        if (effect)
            *effect = m_effect;
        if (!m_window || !m_handler || !effect)
            return S_OK;
        m_handler->DragOver(point, keyState, effect);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        if (m_handler)
            m_handler->DragLeave();
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override
    {
        return Pass(data, keyState, point, effect, true);
    }

    // One Qt drag event as the drop target's calls; true when it was taken.
    bool OnEvent(QWidget* widget, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // QDragEnterEvent derives from QDragMoveEvent and that from QDropEvent, so this one
            // cast serves all three event types.
            auto* drag = static_cast<QDropEvent*>(event);
            const QPoint local = drag->position().toPoint();
            // Handlers get screen coordinates, as OLE drop targets do; the data object below gets
            // the local point instead.
            const QPoint screen = widget->mapToGlobal(local);
            const POINTL point{screen.x(), screen.y()};
            const DWORD keys = KeyState(drag->buttons(), drag->modifiers());
            DWORD effect = static_cast<DWORD>(drag->possibleActions().toInt()) &
                           (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
            if (event->type() == QEvent::DragMove) {
                DragOver(keys, point, &effect);
            } else {
                // Enter and drop each make a fresh object, so the one a handler sees on the drop
                // is not the one it saw on entering. If the allocation fails, the handler is
                // called with a null data object. A move makes none, as DragOver carries no data.
                auto* data = new (std::nothrow) MimeDataObject(drag->mimeData(), POINT{local.x(), local.y()});
                if (event->type() == QEvent::DragEnter)
                    DragEnter(data, keys, point, &effect);
                else
                    Drop(data, keys, point, &effect);
                if (data)
                    data->Release();
            }
            // Qt takes a single action while the effect is a set of bits, so copy wins over move
            // and move over link: an effect of COPY | MOVE becomes Qt::CopyAction.
            const auto action = static_cast<Qt::DropAction>(
                effect & DROPEFFECT_COPY ? Qt::CopyAction
                : effect & DROPEFFECT_MOVE ? Qt::MoveAction
                : effect & DROPEFFECT_LINK ? Qt::LinkAction
                                           : Qt::IgnoreAction);
            if (action == Qt::IgnoreAction) {
                drag->setDropAction(Qt::IgnoreAction);
                drag->ignore();
            } else {
                drag->setDropAction(action);
                drag->accept();
            }
            // A refused drag counts as handled too, so the widget's own drag handling does not run
            // and cannot accept it after all.
            return true;
        }
        case QEvent::DragLeave:
            DragLeave();
            return true;
        default:
            return false;
        }
    }

private:
    // DragEnter and Drop share this path. The effect is set to DROPEFFECT_NONE before the handler
    // runs, so a handler that leaves it alone refuses the drag.
    HRESULT Pass(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect, bool drop)
    {
        if (effect)
            *effect = DROPEFFECT_NONE;
        if (!m_window || !m_handler || !effect)
            return S_OK;
        if (drop)
            m_handler->Drop(data, point, keyState, effect);
        else
            m_handler->DragEnter(data, point, keyState, effect);
        return S_OK;
    }

    void Revoke()
    {
        // Both pointers are QPointers and turn null when the widget has been destroyed along with
        // its child filter; there is then nothing left to undo.
        if (m_events) {
            // Forgetting comes before the filter is removed and deleted, so that it holds no
            // pointer to a target about to vanish.
            m_events->Forget();
            if (m_widget) {
                m_widget->removeEventFilter(m_events);
                m_widget->setAcceptDrops(m_hadDrops);
            }
            delete m_events.data();
        }
    }

    // Starts at 1, the reference that Ko_CreateDragDrop hands to its caller. When the last one is
    // released, the window stops being a drop target.
    ULONG m_references = 1;
    DWORD m_effect = DROPEFFECT_NONE;
    HWND m_window;
    Ko::IDropHandler* m_handler;
    QPointer<QWidget> m_widget;
    QPointer<DropEvents> m_events;
    bool m_hadDrops = false;
};

bool DropEvents::eventFilter(QObject* watched, QEvent* event)
{
    // Events are passed on to the base class when the target is forgotten, the watched object is
    // no widget, or OnEvent does not take the event type.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (m_target && widget && m_target->OnEvent(widget, event))
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace
}  // namespace Vu

// The out pointer is cleared before the checks, so a failure after that point leaves null in it. A
// null handler is accepted: the target is still created, but its drags are then refused.
KO_API HRESULT Ko_CreateDragDrop(HWND window, Ko::IDropHandler* handler, Ko::IDragDrop** out)
{
    return Vu::Guarded([&]() -> HRESULT {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        *out = nullptr;
        if (!Vu::Shell::HaveWindows())
            return Vu::SetError(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
        QWidget* widget = Vu::Shell::OwnerWidget(window);
        if (!widget)
            return Vu::SetError(HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE));
        *out = new Vu::DropTarget(window, handler, widget);
        return S_OK;
    });
}
