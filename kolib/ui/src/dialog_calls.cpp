/*
 * Gives the dialogs plain calls on windows, looking window-system functions up at the moment of
 * use and calling them only when found. Text crosses as UTF-8 strings, and library strings are
 * freed as they are read. Pages and their host talk through WM_NOTIFY with one notification
 * record: RequestPage sends it up to the parent, SendActivation down to the page.
 */
#include "dialog_calls.h"

#include <QtCore/QString>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>

#include "Ko/ClientString.h"
#include "Ko/Error.h"
#include "window_calls.h"

namespace Vu::Dialogs::Calls {
namespace {

using qm::platform::WindowResolver;

constexpr int kStyleIndex = -16;  // GWL_STYLE
constexpr int kIdIndex = -12;     // GWL_ID
constexpr UINT kMenuString = 0;
constexpr UINT kMenuSeparator = 0x0800;

}  // namespace

// The bytes are copied by length before the string is freed, so the caller's pointer must not be
// used afterwards. Null gives an empty text.
std::string TakeText(KoString* text)
{
    std::string out = text && text->data ? std::string(text->data, text->length) : std::string();
    Ko_FreeString(text);
    return out;
}

std::u16string Wide(const std::string& text)
{
    return QString::fromStdString(text).toStdU16String();
}

HWND Item(HWND dialog, UINT id)
{
    const auto get = Ko::WindowSystemField(&WindowResolver::getDlgItem);
    return get && dialog ? get(dialog, static_cast<int>(id)) : nullptr;
}

void Place(HWND window, const RECT& place)
{
    if (!window)
        return;
    // moveWindow takes a size where RECT holds edges: {10, 20, 110, 50} becomes 100 by 30 at (10,
    // 20).
    if (const auto move = Ko::WindowSystemField(&WindowResolver::moveWindow))
        move(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    Show(window, true);
}

void Show(HWND window, bool show)
{
    if (const auto set = Ko::WindowSystemField(&WindowResolver::showWindow); set && window)
        set(window, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND window, bool enable)
{
    if (const auto set = Ko::WindowSystemField(&WindowResolver::enableWindow); set && window)
        set(window, enable ? TRUE : FALSE);
}

bool IsChild(HWND window)
{
    return (Vu::Window::Long(window, kStyleIndex) & WS_CHILD) != 0;
}

std::string Text(HWND window)
{
    const auto length = Ko::WindowSystemField(&WindowResolver::getTextLength);
    const auto get = Ko::WindowSystemField(&WindowResolver::getText);
    if (!length || !get || !window)
        return {};
    // One byte more than the length leaves room for the terminator: five bytes of text need a
    // buffer of six. A negative length counts as 0.
    std::string text(static_cast<size_t>(std::max(0, length(window))) + 1, '\0');
    const int copied = get(window, text.data(), static_cast<int>(text.size()));
    // Cuts the terminator and unused space off. The clamp turns a negative count into an empty
    // text and keeps a large one inside the buffer.
    text.resize(static_cast<size_t>(std::clamp(copied, 0, static_cast<int>(text.size()) - 1)));
    return text;
}

void SetText(HWND window, const std::string& text)
{
    Vu::Window::Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Focus(HWND window)
{
    if (QWidget* widget = Vu::Window::WidgetOf(window))
        widget->setFocus(Qt::OtherFocusReason);
}

int Ask(HWND owner, const char* text, const char* caption, UINT type)
{
    const auto box = Ko::WindowSystemField(&WindowResolver::messageBox);
    // 0 is no button's identifier, so a caller testing for a certain answer takes it as not given.
    return box ? box(owner, text, caption, type) : 0;
}

std::string ErrorText(HRESULT code)
{
    Ko::Error error;
    KoString* message = nullptr;
    if (error.Get())
        error->GetMessage(&message);
    std::string text = TakeText(message);
    // The code is used only when no message is found: E_INVALIDARG then reads "Error 0x80070057".
    if (text.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, "Error 0x%08X", static_cast<unsigned>(code));
        text = number;
    }
    return text;
}

void SetCaption(HWND dialog, const std::string& text)
{
    const HWND parent = IsChild(dialog) ? Vu::Window::Parent(dialog) : nullptr;
    SetText(parent ? parent : dialog, text);
}

bool RequestPage(HWND dialog, const GUID& page, IUnknown* object)
{
    const HWND parent = IsChild(dialog) ? Vu::Window::Parent(dialog) : nullptr;
    if (!parent)
        return false;
    // The record lies in this stack frame, so the parent may use its address only while Send runs.
    Ko::Dialogs::PageNotification request{};
    request.header.hwndFrom = dialog;
    request.header.idFrom = static_cast<UINT_PTR>(Vu::Window::Long(dialog, kIdIndex));
    request.header.code = Ko::Dialogs::PageNotificationCode;
    request.page = page;
    request.object = object;
    return Vu::Window::Send(parent, WM_NOTIFY, request.header.idFrom, reinterpret_cast<LPARAM>(&request)) != 0;
}

void SendActivation(HWND host, HWND page)
{
    if (!page)
        return;
    // Page and object stay zero; the notice tells the page only which host sent it and the code.
    Ko::Dialogs::PageNotification notice{};
    notice.header.hwndFrom = host;
    notice.header.idFrom = 0;
    notice.header.code = Ko::Dialogs::PageNotificationCode;
    Vu::Window::Send(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

UINT TrackMenu(HWND owner, const MenuItem* items, size_t count, UINT flags)
{
    const auto create = Ko::WindowSystemField(&WindowResolver::createPopupMenu);
    const auto append = Ko::WindowSystemField(&WindowResolver::appendMenu);
    const auto track = Ko::WindowSystemField(&WindowResolver::trackPopupMenu);
    const auto destroy = Ko::WindowSystemField(&WindowResolver::destroyMenu);
    // All four functions are required up front, so that no menu is created that could not be
    // filled, shown or destroyed.
    if (!create || !append || !track || !destroy)
        return 0;
    const HMENU menu = create();
    if (!menu)
        return 0;
    for (size_t i = 0; i < count; ++i) {
        // A separator needs both an empty text and id 0; an empty text with an id is added as an
        // ordinary item.
        if (items[i].text.empty() && items[i].id == 0)
            append(menu, kMenuSeparator, 0, nullptr);
        else
            append(menu, kMenuString, items[i].id, items[i].text.c_str());
    }
    const QPoint at = QCursor::pos();
    // The flags must ask for the identifier as the result (TPM_RETURNCMD in Win32), otherwise the
    // answer tells only success. Zero and negative answers both become 0 below.
    const int chosen = track(menu, flags, at.x(), at.y(), owner);
    destroy(menu);
    return chosen > 0 ? static_cast<UINT>(chosen) : 0;
}

}  // namespace Vu::Dialogs::Calls
