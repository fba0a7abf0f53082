// The window's icons, its font, the smallest size a drag may give it, and
// the modifier keys that came with the key input being dispatched.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/icon.h"
#include "platform/ui/wnd.h"
#include "wnd_internals.h"

namespace {

// Only a widget that is a window of its own shows an icon. The big one wins and the small one
// stands in, so clearing the big icon brings the small one back; with neither, or no picture, the
// widget's icon is cleared.
void ShowIcons(CWnd::Internals* internals, QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return;
    HICON shown = internals->icons[ICON_BIG] ? internals->icons[ICON_BIG] : internals->icons[ICON_SMALL];
    QImage picture;
    if (shown && qm::ui::IconPicture(shown, &picture))
        widget->setWindowIcon(QIcon(QPixmap::fromImage(picture)));
    else
        widget->setWindowIcon(QIcon());
}

}  // namespace

namespace qm::platform::ui::detail {

// DefWindowProc's part for WM_SETICON, WM_GETICON, WM_SETFONT and WM_GETFONT.
bool DefaultIconAndFont(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd::Internals* internals = window->internals();
    QWidget* widget = window->GetWidget();
    switch (message) {
    case WM_SETICON: {
        const int kind = wParam == ICON_BIG ? 1 : 0;
        // The former handle goes back to the sender; nothing here destroys it.
        HICON old = internals->icons[kind];
        internals->icons[kind] = reinterpret_cast<HICON>(lParam);
        ShowIcons(internals, widget);
        *result = reinterpret_cast<LRESULT>(old);
        return true;
    }
    case WM_GETICON:
        *result = reinterpret_cast<LRESULT>(internals->icons[wParam == ICON_BIG ? 1 : 0]);
        return true;
    case WM_SETFONT: {
        // The handle is kept even without a widget, so WM_GETFONT returns just what was set.
        internals->font = reinterpret_cast<void*>(wParam);
        CFont* font = internals->font ? CFont::FromHandle(static_cast<HFONT>(internals->font)) : nullptr;
        if (widget) {
            if (font)
                widget->setFont(qm::ui::FontOf(*font));
            else
                widget->setFont(QFont());
            // The low word of lParam is the redraw flag, which CWnd::SetFont packs with MAKELONG.
            if (LOWORD(lParam))
                widget->update();
        }
        *result = 0;
        return true;
    }
    case WM_GETFONT:
        *result = reinterpret_cast<LRESULT>(internals->font);
        return true;
    default:
        return false;
    }
}

// Puts SetMinimumTrackSize's limit on the widget, less the frame as far as it
// is known.
void ApplyMinimumTrackSize(CWnd* window)
{
    QWidget* widget = window->GetWidget();
    const QSize wanted = window->internals()->minimumTrack;
    if (!widget)
        return;
    // QSize counts as empty when either side is zero, so a limit of 200 by 0 lifts the minimum
    // altogether.
    if (wanted.isEmpty()) {
        widget->setMinimumSize(0, 0);
        return;
    }
    // The limit includes the frame, but Qt's minimum size does not. With 300 by 200 wanted and a
    // frame adding 16 by 39, the widget gets 284 by 161. The Show event calls this again, when the
    // frame may have become known.
    const QSize frame = widget->isWindow() ? widget->frameGeometry().size() - widget->size() : QSize(0, 0);
    widget->setMinimumSize((wanted - frame).expandedTo(QSize(0, 0)));
}

}  // namespace qm::platform::ui::detail

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(const_cast<CWnd*>(this)->SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // A null font travels as a zero handle, which puts the widget back to a default QFont.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), MAKELONG(redraw ? 1 : 0, 0));
}

CFont* CWnd::GetFont() const
{
    auto handle = reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT, 0, 0));
    return handle ? CFont::FromHandle(handle) : nullptr;
}

void CWnd::SetMinimumTrackSize(int width, int height)
{
    // Negative sizes become 0. The limit is stored as well as applied, since the Show and Resize
    // events read it later.
    m_internals->minimumTrack = QSize(std::max(0, width), std::max(0, height));
    qm::platform::ui::detail::ApplyMinimumTrackSize(this);
}
