// What the DICOM server dialogs do to their windows through the process's
// window system, in one place: controls found, placed, shown and enabled,
// texts read, questions asked, the host's caption set and page requests
// sent. Each does nothing (answers 0, null or empty) without a window system.
#pragma once

#include <string>

#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "Ko/Window.h"

namespace Vu::Dialogs::Calls {

inline constexpr UINT kMessageBoxOk = 0;     // MB_OK
inline constexpr UINT kMessageBoxYesNo = 4;  // MB_YESNO

// A handle that takes over the one reference an object was made with.
template <class T>
Ko::Handle<T> Adopt(T* made) noexcept
{
    Ko::Handle<T> held(made);
    if (made)
        made->Release();
    return held;
}

// A library dialog of the factory's table, by interface; empty when none.
template <class Interface>
Ko::Handle<Interface> MakeDialog() noexcept
{
    void* made = nullptr;
    if (FAILED(Ko_CreateDialog(&Interface::IID, &made)))
        return {};
    return Adopt(static_cast<Interface*>(made));
}

// The text of a library string, which is freed.
std::string TakeText(KoString* text);
std::u16string Wide(const std::string& text);

HWND Item(HWND dialog, UINT id);
// Moved to the rectangle and shown.
void Place(HWND window, const RECT& place);
void Show(HWND window, bool show);
void Enable(HWND window, bool enable);
bool IsChild(HWND window);
// The window's text (UTF-8), whole.
std::string Text(HWND window);
void SetText(HWND window, const std::string& text);
void Focus(HWND window);
// A message box of the window system: the button pressed, 0 without one.
int Ask(HWND owner, const char* text, const char* caption, UINT type);
// The message of the thread's last error for the user, else the code's number.
std::string ErrorText(HRESULT code);

// A page names its host (the parent of a child dialog); a dialog of its own
// names itself: an owner is no parent.
void SetCaption(HWND dialog, const std::string& text);
// The page request of the server manager to the dialog's parent: true when
// the parent took it. A dialog that is no child has no host to ask.
bool RequestPage(HWND dialog, const GUID& page, IUnknown* object);
// The activation notice a host sends the page it shows.
void SendActivation(HWND host, HWND page);

// A pop-up menu of (identifier, text) items tracked at the cursor for the
// owner: the identifier chosen, 0 when dismissed.
struct MenuItem {
    UINT id;
    std::string text;  // empty: a separator
};
UINT TrackMenu(HWND owner, const MenuItem* items, size_t count, UINT flags);

}  // namespace Vu::Dialogs::Calls
