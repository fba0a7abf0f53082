#include "utility_ui/clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QMimeData>
#include <QThread>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ui/gdi_qt.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// What the process has put on the clipboard: format -> owned block.
struct ClipboardState {
    std::mutex mutex;
    bool open = false;
    std::thread::id openedBy;
    bool changed = false;
    std::map<UINT, HGLOBAL> formats;
    // Blocks handed out by GetClipboardData, freed when the clipboard closes.
    std::map<UINT, HGLOBAL> fetched;
};

void FreeFetched(ClipboardState& state)
{
    for (const auto& entry : state.fetched)
        GlobalFree(entry.second);
    state.fetched.clear();
}

// The clipboard's picture: Qt's own image, else the first image format's
// bytes Qt can read (what other programs offer as image/png, image/bmp...).
QImage ClipboardImage(const QMimeData& mime)
{
    if (mime.hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime.imageData());
        if (!image.isNull())
            return image;
    }
    for (const QString& format : mime.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        const QImage image = QImage::fromData(mime.data(format));
        if (!image.isNull())
            return image;
    }
    return QImage();
}

bool OnGuiThread()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application != nullptr && QThread::currentThread() == application->thread();
}

// A packed bitmap of the image: BITMAPINFOHEADER, then 24-bit rows from the
// bottom up, each padded to four bytes.
QByteArray PackedDib(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = (static_cast<qsizetype>(width) * 3 + 3) / 4 * 4;
    QByteArray out(40 + stride * height, '\0');
    auto put32 = [&out](int at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    const uint16_t planes = 1;
    const uint16_t bits = 24;
    std::memcpy(out.data() + 12, &planes, 2);
    std::memcpy(out.data() + 14, &bits, 2);
    put32(20, static_cast<uint32_t>(stride * height));
    put32(24, 2835);  // 72 dots per inch, as metres
    put32(28, 2835);
    for (int y = 0; y < height; ++y) {
        const uchar* from = image.constScanLine(y);
        char* to = out.data() + 40 + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            to[3 * x] = static_cast<char>(from[3 * x + 2]);
            to[3 * x + 1] = static_cast<char>(from[3 * x + 1]);
            to[3 * x + 2] = static_cast<char>(from[3 * x]);
        }
    }
    return out;
}

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

QByteArray BlockBytes(HGLOBAL block)
{
    const void* bytes = GlobalLock(block);
    QByteArray copy(static_cast<const char*>(bytes), static_cast<qsizetype>(GlobalSize(block)));
    GlobalUnlock(block);
    return copy;
}

QMimeData* MimeDataOf(const std::map<UINT, HGLOBAL>& formats)
{
    auto* mime = new QMimeData;
    for (const auto& [format, block] : formats) {
        const QByteArray bytes = BlockBytes(block);
        if (format == CF_TEXT) {
            const int end = bytes.indexOf('\0');
            mime->setText(QString::fromUtf8(end >= 0 ? bytes.left(end) : bytes));
        } else if (format == CF_DIB) {
            // A packed bitmap is the bitmap file without its file header.
            const QImage image = qm::ui::DecodeBitmapResource(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                              static_cast<size_t>(bytes.size()));
            if (!image.isNull())
                mime->setImageData(image);
        } else {
            mime->setData(QStringLiteral("application/x-osp-clipboard-format-%1").arg(format), bytes);
        }
    }
    return mime;
}

// Qt's clipboard belongs to the GUI thread.
void Publish(QMimeData* mime)
{
    auto* application = QGuiApplication::instance();
    auto set = [mime] { QGuiApplication::clipboard()->setMimeData(mime); };
    if (QThread::currentThread() == application->thread())
        set();
    else
        QMetaObject::invokeMethod(application, set, Qt::QueuedConnection);
}

void Fail(const char* message)
{
    OSPLastError = OSPTranslate(message);
}

}  // namespace

BOOL OpenClipboard(HWND__*)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.open && state.openedBy != std::this_thread::get_id())
        return FALSE;
    state.open = true;
    state.openedBy = std::this_thread::get_id();
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& state = State();
    QMimeData* mime = nullptr;
    {
        std::lock_guard lock(state.mutex);
        if (!state.open || state.openedBy != std::this_thread::get_id())
            return FALSE;
        state.open = false;
        FreeFetched(state);
        if (state.changed)
            mime = MimeDataOf(state.formats);
        state.changed = false;
    }
    if (mime != nullptr)
        Publish(mime);
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.open || state.openedBy != std::this_thread::get_id())
        return FALSE;
    for (const auto& entry : state.formats)
        GlobalFree(entry.second);
    state.formats.clear();
    FreeFetched(state);
    state.changed = true;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (!OnGuiThread())
        return FALSE;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr)
        return FALSE;
    if (format == CF_DIB)
        return ClipboardImage(*mime).isNull() ? FALSE : TRUE;
    if (format == CF_TEXT)
        return mime->hasText() ? TRUE : FALSE;
    return FALSE;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (!state.open || state.openedBy != std::this_thread::get_id())
            return nullptr;
    }
    if (format != CF_DIB || !OnGuiThread())
        return nullptr;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr)
        return nullptr;
    const QImage image = ClipboardImage(*mime);
    if (image.isNull())
        return nullptr;
    const QByteArray dib = PackedDib(image);
    HGLOBAL block = OSPGlobalAllocCopy(dib.constData(), static_cast<size_t>(dib.size()));
    if (block == nullptr)
        return nullptr;
    std::lock_guard lock(state.mutex);
    auto found = state.fetched.find(format);
    if (found != state.fetched.end())
        GlobalFree(found->second);
    state.fetched[format] = block;
    return block;
}

HANDLE SetClipboardData(UINT format, HANDLE block)
{
    ClipboardState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.open || state.openedBy != std::this_thread::get_id() || GlobalSize(block) == 0)
        return nullptr;
    auto found = state.formats.find(format);
    if (found != state.formats.end() && found->second != block)
        GlobalFree(found->second);
    state.formats[format] = block;
    state.changed = true;
    return block;
}

HGLOBAL OSPGlobalAllocCopy(const void* data, size_t count)
{
    if (data == nullptr || count == 0)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
    if (block == nullptr) {
        Fail("Unable to obtain global memory object");
        return nullptr;
    }
    void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        GlobalFree(block);
        Fail("Unable to lock global memory object");
        return nullptr;
    }
    std::memcpy(bytes, data, count);
    GlobalUnlock(block);
    return block;
}

namespace {

// Opens, empties when asked and sets the block. The block is freed only when
// setting it fails: the callers decide what happens on the earlier failures.
enum class PutResult { kDone, kNotOpened, kNotEmptied, kNotSet };

PutResult PutOnClipboard(UINT format, HGLOBAL block, BOOL emptyFirst)
{
    if (!OpenClipboard(nullptr)) {
        Fail("The system clipboard could not be opened. It is locked by another application");
        return PutResult::kNotOpened;
    }
    if (emptyFirst && !EmptyClipboard()) {
        CloseClipboard();
        Fail("The sytem clipboard could not be emptied");
        return PutResult::kNotEmptied;
    }
    if (SetClipboardData(format, block) == nullptr) {
        CloseClipboard();
        GlobalFree(block);
        Fail("The data could not be copied to the clipboard");
        return PutResult::kNotSet;
    }
    CloseClipboard();
    return PutResult::kDone;
}

}  // namespace

BOOL OSPCopyToClipboard(UINT format, const void* data, size_t count, BOOL emptyFirst)
{
    HGLOBAL copy = OSPGlobalAllocCopy(data, count);
    if (copy == nullptr)
        return FALSE;
    const PutResult result = PutOnClipboard(format, copy, emptyFirst);
    if (result == PutResult::kNotOpened || result == PutResult::kNotEmptied)
        GlobalFree(copy);
    return result == PutResult::kDone ? TRUE : FALSE;
}

BOOL OSPCopyTextToClipboard(const char* text, BOOL emptyFirst)
{
    if (text == nullptr)
        return FALSE;
    return OSPCopyToClipboard(CF_TEXT, text, std::strlen(text) + 1, emptyFirst);
}

BOOL OSPCopyDIBToClipboard(HGLOBAL dib, BOOL emptyFirst)
{
    if (dib == nullptr) {
        Fail("A NULL image object was specified.");
        return FALSE;
    }
    return PutOnClipboard(CF_DIB, dib, emptyFirst) == PutResult::kDone ? TRUE : FALSE;
}
