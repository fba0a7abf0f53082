// The top-level windows in z-order, the z-order moves of SetWindowPos and
// the USER-style walks over the windows.
#include "platform/ui/window_list.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "message_queue.h"
#include "platform/ui/wnd.h"
#include "wnd_internals.h"

namespace detail = qm::platform::ui::detail;

namespace {

// Topmost first; the WS_EX_TOPMOST windows form the front band.
std::vector<CWnd*>& TopLevels()
{
    static std::vector<CWnd*> list;
    return list;
}

bool IsTopmost(const CWnd* window)
{
    return (window->GetExStyle() & WS_EX_TOPMOST) != 0;
}

// Where the window's band begins and ends in the list.
size_t BandBegin(const std::vector<CWnd*>& list, bool topmost)
{
    if (topmost)
        return 0;
    return static_cast<size_t>(std::find_if(list.begin(), list.end(), [](CWnd* w) { return !IsTopmost(w); }) -
                               list.begin());
}

size_t BandEnd(const std::vector<CWnd*>& list, bool topmost)
{
    return topmost ? BandBegin(list, false) : list.size();
}

void Erase(std::vector<CWnd*>& list, CWnd* window)
{
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void Insert(std::vector<CWnd*>& list, CWnd* window, size_t position)
{
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), window);
}

size_t IndexOf(const std::vector<CWnd*>& list, const CWnd* window)
{
    return static_cast<size_t>(std::find(list.begin(), list.end(), window) - list.begin());
}

// The parent's child windows, top first. Windows it owns share the
// parent's list of children but are top-level windows, not in this order.
std::vector<CWnd*> ChildWindows(const CWnd* parent)
{
    std::vector<CWnd*> children;
    for (CWnd* child : parent->internals()->children)
        if (!detail::IsTopLevel(child))
            children.push_back(child);
    return children;
}

// True when the owner is the window's owner or an owner further up.
bool Owns(const CWnd* owner, const CWnd* window)
{
    for (const CWnd* w = window->GetParent(); w; w = w->GetParent())
        if (w == owner)
            return true;
    return false;
}

// The window system's stacking of a top-level window; the offscreen
// platform has none.
void Raise(QWidget* widget)
{
    if (widget && QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->raise();
}

void Lower(QWidget* widget)
{
    if (widget && QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->lower();
}

// Owned windows of the owner's band go right above it, in their order.
void KeepOwnedAbove(CWnd* owner)
{
    auto& list = TopLevels();
    std::vector<CWnd*> owned;
    for (CWnd* w : list)
        if (IsTopmost(w) == IsTopmost(owner) && Owns(owner, w))
            owned.push_back(w);
    for (CWnd* w : owned)
        Erase(list, w);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(IndexOf(list, owner)), owned.begin(), owned.end());
}

void SetStaysOnTop(CWnd* window, bool onTop)
{
    if (onTop)
        window->ModifyStyleEx(0, WS_EX_TOPMOST);
    else
        window->ModifyStyleEx(WS_EX_TOPMOST, 0);
    QWidget* widget = window->GetWidget();
    if (!widget || widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Qt hides a window whose flags change; it comes back where it was.
    const bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        ++window->internals()->showWithoutActivation;
        widget->show();
        --window->internals()->showWithoutActivation;
    }
}

// Qt's stacking of the top-level windows from the window up, after a move
// that put it below others: it is raised and then everything above it.
void RestackFrom(CWnd* window)
{
    const auto& list = TopLevels();
    for (size_t i = IndexOf(list, window) + 1; i-- > 0;)
        if (QWidget* widget = list[i]->GetWidget(); widget && widget->isVisible())
            Raise(widget);
}

// The children that take the focus, Tab after Tab in z-order. Windows that
// never take the focus (static texts, group boxes) keep out of the chain.
void FollowTabOrder(CWnd* parent)
{
    QWidget* previous = nullptr;
    for (CWnd* child : ChildWindows(parent)) {
        QWidget* widget = child->GetWidget();
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

bool MoveChild(CWnd* window, HWND insertAfter)
{
    CWnd* parent = window->GetParent();
    auto& siblings = parent->internals()->children;
    QWidget* widget = window->GetWidget();
    CWnd* below = nullptr;  // the sibling the window goes right under
    if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM && insertAfter != HWND_TOPMOST &&
        insertAfter != HWND_NOTOPMOST) {
        below = detail::LookUpWindow(insertAfter);
        if (!below || below->GetParent() != parent || below == window || detail::IsTopLevel(below) ||
            IndexOf(siblings, below) == siblings.size())
            return below == window;
    }
    Erase(siblings, window);
    if (below) {
        Insert(siblings, window, IndexOf(siblings, below) + 1);
        if (widget && below->GetWidget() && below->GetWidget()->parentWidget() == widget->parentWidget())
            widget->stackUnder(below->GetWidget());
    } else if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(window);
        if (widget)
            widget->lower();
    } else {
        // Children have no topmost band: those values mean the top.
        Insert(siblings, window, 0);
        if (widget)
            widget->raise();
    }
    FollowTabOrder(parent);
    return true;
}

bool MoveTopLevel(CWnd* window, HWND insertAfter)
{
    auto& list = TopLevels();
    QWidget* widget = window->GetWidget();
    if (insertAfter == HWND_TOP) {
        detail::BringToFront(window);
        RestackFrom(window);
        return true;
    }
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        const bool topmost = insertAfter == HWND_TOPMOST;
        Erase(list, window);
        SetStaysOnTop(window, topmost);
        Insert(list, window, BandBegin(list, topmost));
        KeepOwnedAbove(window);
        RestackFrom(window);
        return true;
    }
    if (insertAfter == HWND_BOTTOM) {
        // The bottom is below every topmost window, so the window leaves that band.
        Erase(list, window);
        SetStaysOnTop(window, false);
        list.push_back(window);
        KeepOwnedAbove(window);
        Lower(widget);
        RestackFrom(window);
        return true;
    }
    CWnd* below = detail::LookUpWindow(insertAfter);
    if (!below || below == window || IndexOf(list, below) == list.size())
        return below == window;
    Erase(list, window);
    const bool topmost = IsTopmost(window);
    const size_t position =
        std::clamp(IndexOf(list, below) + 1, BandBegin(list, topmost), BandEnd(list, topmost));
    Insert(list, window, position);
    KeepOwnedAbove(window);
    RestackFrom(window);
    return true;
}

// The deepest visible and enabled child under the point, by what Qt shows
// on top (later in the parent widget's children).
CWnd* DeepestAt(CWnd* window, POINT point)
{
    for (;;) {
        QWidget* host = window->GetWidget();
        CWnd* best = nullptr;
        qsizetype bestRank = -1;
        for (CWnd* child : ChildWindows(window)) {
            QWidget* widget = child->GetWidget();
            if (!host || !widget || !widget->isVisible() || !widget->isEnabled())
                continue;
            CRect rect;
            child->GetWindowRect(&rect);
            if (!rect.PtInRect(point))
                continue;
            QWidget* level = widget;
            while (level->parentWidget() && level->parentWidget() != host)
                level = level->parentWidget();
            const qsizetype rank = host->children().indexOf(level);
            if (rank > bestRank) {
                best = child;
                bestRank = rank;
            }
        }
        if (!best)
            return window;
        window = best;
    }
}

}  // namespace

namespace qm::platform::ui::detail {

bool IsTopLevel(const CWnd* window)
{
    return !(window->GetStyle() & WS_CHILD) || !window->GetParent();
}

void AddTopLevel(CWnd* window)
{
    auto& list = TopLevels();
    if (IndexOf(list, window) == list.size())
        Insert(list, window, BandBegin(list, IsTopmost(window)));
}

void RemoveTopLevel(CWnd* window)
{
    Erase(TopLevels(), window);
}

void BringToFront(CWnd* window)
{
    auto& list = TopLevels();
    if (IndexOf(list, window) == list.size())
        return;
    Erase(list, window);
    Insert(list, window, BandBegin(list, IsTopmost(window)));
    KeepOwnedAbove(window);
}

bool MoveInZOrder(CWnd* window, HWND insertAfter)
{
    return IsTopLevel(window) ? MoveTopLevel(window, insertAfter) : MoveChild(window, insertAfter);
}

}  // namespace qm::platform::ui::detail

BOOL EnumWindows(WNDENUMPROC function, LPARAM lParam)
{
    if (!function)
        return FALSE;
    std::vector<HWND> handles;
    for (CWnd* window : TopLevels())
        handles.push_back(window->GetSafeHwnd());
    for (HWND handle : handles)
        if (detail::IsLiveWindow(handle) && !function(handle, lParam))
            return FALSE;
    return TRUE;
}

HWND GetTopWindow(HWND window)
{
    if (!window) {
        const auto& list = TopLevels();
        return list.empty() ? nullptr : list.front()->GetSafeHwnd();
    }
    return GetWindow(window, GW_CHILD);
}

HWND GetWindow(HWND window, UINT relation)
{
    CWnd* w = detail::LookUpWindow(window);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD) {
        const std::vector<CWnd*> children = ChildWindows(w);
        return children.empty() ? nullptr : children.front()->GetSafeHwnd();
    }
    const bool topLevel = detail::IsTopLevel(w);
    if (relation == GW_OWNER)
        return topLevel && w->GetParent() ? w->GetParent()->GetSafeHwnd() : nullptr;
    const std::vector<CWnd*> siblings = topLevel ? TopLevels() : ChildWindows(w->GetParent());
    const size_t index = IndexOf(siblings, w);
    if (index == siblings.size())
        return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front()->GetSafeHwnd();
    case GW_HWNDLAST:
        return siblings.back()->GetSafeHwnd();
    case GW_HWNDNEXT:
        return index + 1 < siblings.size() ? siblings[index + 1]->GetSafeHwnd() : nullptr;
    case GW_HWNDPREV:
        return index > 0 ? siblings[index - 1]->GetSafeHwnd() : nullptr;
    default:
        return nullptr;
    }
}

HWND WindowFromPoint(POINT point)
{
    for (CWnd* window : TopLevels()) {
        QWidget* widget = window->GetWidget();
        if (!widget || !widget->isVisible() || widget->isMinimized())
            continue;
        CRect rect;
        window->GetWindowRect(&rect);
        if (rect.PtInRect(point))
            return DeepestAt(window, point)->GetSafeHwnd();
    }
    return nullptr;
}
