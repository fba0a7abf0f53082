/*
 * Plays short frame animations in a child window: a resource is decoded into a list of images, a
 * window timer steps through them, and painting shows the current one. The public calls that open,
 * play and stop send ACM_ messages, so direct callers and message senders run the same code in
 * WindowProc. The clip held in m_clip is the shared state: opening replaces it, StartPlay sets its
 * range and repeat count, OnTimer advances it, and OnPaint reads it. A clip must be open before
 * play or stop succeeds, and the parent hears of starts and stops through WM_COMMAND.
 */
#include "platform/ui/animate_ctrl.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "platform/resources.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"

namespace {

constexpr const char* kClipType = "AVI";
constexpr UINT kDefaultInterval = 50;

}  // namespace

// The decoded clip and its play position. from and to are inclusive frame indexes, and repeatsLeft
// counts the pass in progress, so 1 means that this pass is the last.
struct CAnimateCtrl::Clip {
    std::vector<QImage> frames;
    UINT interval = kDefaultInterval;
    int current = 0;
    int from = 0, to = 0;
    int repeatsLeft = 0;  // -1: without end
    bool playing = false;
};

CAnimateCtrl::CAnimateCtrl() = default;

// Defaulted here rather than in the class because destroying m_clip needs the complete Clip type,
// which is defined only in this source.
CAnimateCtrl::~CAnimateCtrl() = default;

BOOL CAnimateCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "", "", style, rect, parent, id);
}

BOOL CAnimateCtrl::Open(LPCTSTR resourceName)
{
    return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, reinterpret_cast<LPARAM>(resourceName)));
}

// The mask keeps the value under 0x10000, which is how ACM_OPEN tells an id from a name pointer:
// 0x10081 becomes 0x0081. An id of 0 closes the clip.
BOOL CAnimateCtrl::Open(UINT resourceId)
{
    return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, static_cast<LPARAM>(resourceId & 0xFFFF)));
}

// Both frame numbers travel in one 32-bit lParam and keep only their low 16 bits. A to of -1
// therefore arrives as 0xFFFF, which StartPlay reads as the last frame.
BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat)
{
    return static_cast<BOOL>(SendMessage(ACM_PLAY, repeat, MAKELONG(from, to)));
}

BOOL CAnimateCtrl::Stop()
{
    return static_cast<BOOL>(SendMessage(ACM_STOP, 0, 0));
}

BOOL CAnimateCtrl::IsPlaying() const
{
    return m_clip && m_clip->playing;
}

int CAnimateCtrl::GetFrameCount() const
{
    return m_clip ? static_cast<int>(m_clip->frames.size()) : 0;
}

int CAnimateCtrl::GetCurrentFrame() const
{
    return m_clip ? m_clip->current : -1;
}

UINT CAnimateCtrl::GetFrameInterval() const
{
    return m_clip ? m_clip->interval : 0;
}

// Decodes either a multi-image file or a single image holding equally wide frames side by side.
// The new clip is built apart and moved into m_clip at the end, so a failed decode leaves m_clip
// as it was.
BOOL CAnimateCtrl::OpenBytes(const unsigned char* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    auto clip = std::make_unique<Clip>();
    if (reader.imageCount() > 1) {
        const int delay = reader.nextImageDelay();
        clip->interval = delay > 0 ? static_cast<UINT>(delay) : kDefaultInterval;
        QImage frame;
        while (reader.read(&frame))
            clip->frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    } else {
        const QImage strip = reader.read();
        if (strip.isNull())
            return FALSE;
        bool counted = false, timed = false;
        // The image's own text entries describe the strip. A missing, unreadable or non-positive
        // count makes the whole image one frame.
        const int count = strip.text(QStringLiteral("Frames")).toInt(&counted);
        const int interval = strip.text(QStringLiteral("FrameInterval")).toInt(&timed);
        const int frames = counted && count > 0 ? count : 1;
        // The frames must divide the width exactly: 320 pixels with 8 frames gives 40 each, while
        // 322 leaves a remainder of 2 and is refused.
        if (strip.width() < frames || strip.width() % frames != 0)
            return FALSE;
        if (timed && interval > 0)
            clip->interval = static_cast<UINT>(interval);
        const int width = strip.width() / frames;
        for (int i = 0; i < frames; ++i)
            clip->frames.push_back(
                strip.copy(i * width, 0, width, strip.height()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    if (clip->frames.empty())
        return FALSE;
    m_clip = std::move(clip);
    return TRUE;
}

// The low word carries the control id and the high word the code. The send is synchronous, so the
// parent's handler may open, play or stop again before this returns; callers finish their changes
// to the clip first.
void CAnimateCtrl::Notify(UINT code)
{
    CWnd* parent = GetParent();
    if (parent && GetSafeHwnd())
        parent->SendMessage(WM_COMMAND, MAKELONG(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Starts a range, or just shows a frame when from equals to and at most one pass is asked for. A
// repeat of -1 runs without end; 0 counts as one pass.
BOOL CAnimateCtrl::StartPlay(int from, int to, int repeat)
{
    if (!m_clip)
        return FALSE;
    const int last = static_cast<int>(m_clip->frames.size()) - 1;
    if (to == 0xFFFF || to > last)
        to = last;
    if (from < 0 || from > last || to < from)
        return FALSE;
    // Reached only once the range is accepted, so a refused request leaves a running play
    // undisturbed.
    KillTimer(kFrameTimer);
    const bool wasPlaying = m_clip->playing;
    m_clip->from = from;
    m_clip->to = to;
    m_clip->current = from;
    m_clip->repeatsLeft = repeat == -1 ? -1 : std::max(1, repeat);
    m_clip->playing = from != to || repeat == -1 || repeat > 1;
    if (m_clip->playing) {
        SetTimer(kFrameTimer, m_clip->interval);
        // Restarting during play sends no second ACN_START, so the parent sees starts and stops in
        // pairs.
        if (!wasPlaying)
            Notify(ACN_START);
    } else if (wasPlaying) {
        Notify(ACN_STOP);
    }
    Invalidate(FALSE);
    return TRUE;
}

LRESULT CAnimateCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case ACM_OPEN: {
        if (GetSafeHwnd())
            KillTimer(kFrameTimer);
        // Must be read before the reset, since IsPlaying looks into the clip. The parent is told
        // afterwards, when the old clip is already gone.
        const bool wasPlaying = IsPlaying();
        m_clip.reset();
        if (wasPlaying)
            Notify(ACN_STOP);
        if (lParam == 0) {
            if (GetSafeHwnd())
                Invalidate(TRUE);
            return TRUE;  // closed
        }
        std::optional<std::span<const unsigned char>> bytes;
        if (static_cast<ULONG_PTR>(lParam) < 0x10000)
            bytes = qm::platform::FindResource(kClipType, static_cast<UINT>(lParam));
        else if (*reinterpret_cast<const char*>(lParam) != '\0')
            bytes = qm::platform::FindNamedResource(kClipType, reinterpret_cast<const char*>(lParam));
        BOOL opened = bytes && OpenBytes(bytes->data(), bytes->size());
        if (opened && (GetStyle() & ACS_AUTOPLAY))
            StartPlay(0, 0xFFFF, -1);
        if (GetSafeHwnd())
            Invalidate(TRUE);
        return opened;
    }
    case ACM_PLAY:
        return StartPlay(LOWORD(lParam), HIWORD(lParam), static_cast<int>(wParam));
    case ACM_STOP:
        if (!m_clip)
            return FALSE;
        KillTimer(kFrameTimer);
        // Stopping an idle clip still returns TRUE but sends no ACN_STOP. The flag is cleared
        // first, so a handler asking IsPlaying gets FALSE.
        if (m_clip->playing) {
            m_clip->playing = false;
            Notify(ACN_STOP);
        }
        return TRUE;
    case ACM_ISPLAYING:
        return IsPlaying();
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CAnimateCtrl::OnTimer(UINT_PTR id)
{
    if (id != kFrameTimer || !m_clip || !m_clip->playing) {
        CWnd::OnTimer(id);
        return;
    }
    Clip& clip = *m_clip;
    // With frames 2 to 4 and two passes, the ticks show 2, 3, 4, 2, 3, 4; the count falls to 1 at
    // the first 4 and to 0 at the second, which ends play with frame 4 still shown. The test for
    // -1 comes first, so an endless clip never counts down.
    if (clip.current < clip.to) {
        ++clip.current;
    } else if (clip.repeatsLeft == -1 || --clip.repeatsLeft > 0) {
        clip.current = clip.from;
    } else {
        KillTimer(kFrameTimer);
        clip.playing = false;
        Notify(ACN_STOP);
        // Nothing may touch the clip reference after Notify, because the parent's handler can have
        // replaced the clip.
        return;
    }
    Invalidate(FALSE);
}

BOOL CAnimateCtrl::OnEraseBkgnd(CDC* dc)
{
    // The dialog face, as a transparent clip over a dialog shows it.
    CRect client;
    GetClientRect(client);
    if (dc)
        dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CAnimateCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    // The frame is laid over what the erase paints, so that a transparent
    // clip shows the background of the control (or of its owner).
    QImage buffer(client.Width(), client.Height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill gives a known base even where the erase
    // handler paints nothing.
    buffer.fill(Qt::white);
    {
        CDC memory;
        memory.AttachImage(&buffer);
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&memory), 0);
        memory.DetachImage();
    }
    if (m_clip && m_clip->current >= 0 && m_clip->current < static_cast<int>(m_clip->frames.size())) {
        const QImage& frame = m_clip->frames[static_cast<size_t>(m_clip->current)];
        QPoint at(0, 0);
        // A frame larger than the control gets a negative offset and is cropped on both sides: 140
        // pixels in a width of 100 starts at -20.
        if (GetStyle() & ACS_CENTER)
            at = QPoint((client.Width() - frame.width()) / 2, (client.Height() - frame.height()) / 2);
        QPainter painter(&buffer);
        painter.drawImage(at, frame);
    }
    dc.StretchImage(0, 0, client.Width(), client.Height(), buffer, FALSE, SRCCOPY);
}
