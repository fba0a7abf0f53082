// File drops: a Qt drop of local files becomes a WM_DROPFILES with a block
// laid out as the shell's, posted so that the receiver runs outside Qt's
// drag handling, as it would from the message queue on Windows.
#include "platform/ui/shell_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstring>

#include "platform/global_memory.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/wnd.h"

namespace {

constexpr const char* kFilterName = "qm.shellDrop";

std::vector<std::string> LocalPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// Sits on the accepting window's widget; takes only drags that carry local
// files, so other drags still reach whoever else wants them.
class DropFilesFilter : public QObject {
public:
    DropFilesFilter(QWidget* widget, HWND window) : QObject(widget), m_window(window)
    {
        setObjectName(kFilterName);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (LocalPaths(drag->mimeData()).empty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::vector<std::string> paths = LocalPaths(drop->mimeData());
            if (paths.empty())
                return false;
            const QPoint at = drop->position().toPoint();
            HDROP block = qm::platform::ui::MakeDropFiles(paths, POINT{at.x(), at.y()});
            if (!block)
                return false;
            if (!qm::platform::ui::PostMessageOwned(m_window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0,
                                                    [block] { DragFinish(block); }))
                DragFinish(block);
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    HWND m_window;
};

// The header and the bounds of the path list, or null when the block is
// not a drop block (too small, offset outside it).
const DROPFILES* LockDrop(HDROP drop, const char** begin, const char** end)
{
    auto block = reinterpret_cast<HGLOBAL>(drop);
    const size_t size = GlobalSize(block);
    if (size < sizeof(DROPFILES))
        return nullptr;
    auto* header = static_cast<const DROPFILES*>(GlobalLock(block));
    if (!header)
        return nullptr;
    if (header->pFiles < sizeof(DROPFILES) || header->pFiles > size || header->fWide) {
        GlobalUnlock(block);
        return nullptr;
    }
    *begin = reinterpret_cast<const char*>(header) + header->pFiles;
    *end = reinterpret_cast<const char*>(header) + size;
    return header;
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept)
{
    CWnd* wnd = CWnd::FromHandle(window);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return;
    auto* existing = widget->findChild<DropFilesFilter*>(kFilterName, Qt::FindDirectChildrenOnly);
    if (accept && !existing)
        widget->installEventFilter(new DropFilesFilter(widget, window));
    else if (!accept && existing)
        delete existing;  // a deleted filter leaves the widget's filter list by itself
    widget->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    const char* at = nullptr;
    const char* end = nullptr;
    if (!LockDrop(drop, &at, &end))
        return 0;
    UINT count = 0;
    UINT answer = 0;
    while (at < end && *at != '\0') {
        const void* nul = std::memchr(at, '\0', static_cast<size_t>(end - at));
        if (!nul)
            break;  // a path running off the block's end is not a path
        const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - at);
        if (count == index) {
            answer = static_cast<UINT>(length);
            if (buffer)
                answer = static_cast<UINT>(qm::platform::ui::CopyTextToBuffer(at, length, buffer, size));
            break;
        }
        ++count;
        at += length + 1;
    }
    GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
    return index == 0xFFFFFFFFu ? count : answer;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    const DROPFILES* header = LockDrop(drop, &begin, &end);
    if (!header)
        return FALSE;
    if (point)
        *point = header->pt;
    const BOOL client = !header->fNC;
    GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
    return client;
}

void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}
