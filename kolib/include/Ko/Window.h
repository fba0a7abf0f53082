// The window and dialog runtime of the library's user interface: the
// process's window system (the UI layer's record, platform/window_resolver.h),
// Ko::MessageResult, Ko::DialogHandle (the base of every library dialog and
// of the main program's own dialogs built on library templates) and
// Ko::DialogLayout (dialog units of a window's font) and Ko::WindowHandle
// (the base of the library's control windows). The classes are
// inline: the main program compiles them too, and they reach the windows
// through the same record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Ko/Dialogs.h"
#include "Ko/Error.h"
#include "platform/dib_section.h"  // HDC
#include "platform/mul_div.h"
#include "platform/win_error.h"
#include "platform/win_messages.h"
#include "platform/window_resolver.h"

// The process's window-system record, null when there is none (no Qt
// application, or none the UI layer made).
KO_API const qm::platform::WindowResolver* Ko_GetWindowSystem();

namespace Ko {

// A field of the window-system record: null without a record, or when the
// record is too small to have it (made by an older UI layer).
template <class Field>
Field WindowSystemField(Field qm::platform::WindowResolver::*field) noexcept
{
    static const qm::platform::WindowResolver layout{};
    const qm::platform::WindowResolver* record = Ko_GetWindowSystem();
    if (!record)
        return nullptr;
    const size_t end = static_cast<size_t>(reinterpret_cast<const char*>(&(layout.*field)) -
                                           reinterpret_cast<const char*>(&layout)) +
                       sizeof(Field);
    return record->size >= end ? record->*field : nullptr;
}

// The answer of a handler that may or may not take a message.
struct MessageResult {
    bool handled = false;
    LRESULT result = 0;
};

// Dialog-unit metrics of a window's font: horizontal units are a quarter of
// the average character width, vertical ones an eighth of the height.
class DialogLayout {
public:
    virtual ~DialogLayout() = default;

    qm::platform::WindowSystemTextMetrics textMetrics{};
    SIZE ButtonSize{};
    SIZE SmallButtonSize{};
    SIZE ControlHeight{};
    SIZE CheckBoxHeight{};
    SIZE LongBarSize{};
    SIZE ShortBarSize{};
    SIZE TallControlHeight{};
    SIZE ControlGap{};
    SIZE ButtonGap{};
    SIZE LabelGap{};
    SIZE LineHeight{};
    SIZE Margin{};

    // Recomputes the sizes from the font the window answers to WM_GETFONT
    // (without a window system, or for a window that is gone, nothing changes).
    virtual void Update(HWND window) noexcept
    {
        const auto metrics = WindowSystemField(&qm::platform::WindowResolver::getTextMetrics);
        qm::platform::WindowSystemTextMetrics read{};
        if (!metrics || !metrics(window, nullptr, &read))
            return;
        textMetrics = read;
        const auto size = [&](int width, int height) {
            return SIZE{width ? MulDiv(width, read.tmAveCharWidth, 4) : 0, height ? MulDiv(height, read.tmHeight, 8) : 0};
        };
        ButtonSize = size(50, 14);
        SmallButtonSize = size(15, 14);
        ControlHeight = size(0, 14);
        CheckBoxHeight = size(0, 10);
        LongBarSize = size(237, 9);
        ShortBarSize = size(107, 9);
        TallControlHeight = size(0, 15);
        ControlGap = size(5, 4);
        ButtonGap = size(5, 4);
        LabelGap = size(5, 3);
        LineHeight = size(0, 9);
        Margin = size(7, 7);
    }
};

// The base of a dialog built on an in-memory template and run by one shared
// dialog procedure. End code: 0 while running, 1 OK, 2 Cancel, -1 when
// OnInitDialog refused; a dialog may end itself with its own code (store it
// in endCode, then EndDialog). The code is written once per run. When the
// window goes (WM_NCDESTROY) the window field is cleared, so the object can
// be run again: a new run starts with end code 0 and a new window.
class DialogHandle {
public:
    HWND window = nullptr;
    int endCode = 0;

    DialogHandle() noexcept = default;
    DialogHandle(const DialogHandle&) = delete;
    DialogHandle& operator=(const DialogHandle&) = delete;
    virtual ~DialogHandle() = default;

    // The dialog's template; style 0 for a modal run, WS_POPUP for a modeless
    // pop-up, WS_CHILD for a child dialog.
    virtual void CreateTemplate(DialogTemplate& out, DWORD style, HWND owner) = 0;

    virtual MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_INITDIALOG:
            if (!OnInitDialog() && endCode == 0)
                End(-1);
            return {true, 1};
        case WM_DESTROY:
            OnDestroy();
            return {true, 0};
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            if (id == IDOK) {
                if (OnOK() && endCode == 0)
                    End(IDOK);
            } else if (id == IDCANCEL) {
                if (OnCancel() && endCode == 0)
                    End(IDCANCEL);
            } else {
                OnCommand(id, HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            }
            return {true, 0};
        }
        case WM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(lParam));
        default:
            return {};
        }
    }
    virtual bool OnInitDialog() { return true; }
    virtual void OnDestroy() {}
    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }
    virtual void OnCommand(UINT, UINT, HWND) {}
    virtual MessageResult OnNotify(NMHDR*) { return {}; }

    // Runs the dialog modally: the end code, -1 when it could not be made.
    // A window made earlier by CreateModeless runs in a modal loop of its
    // own (the owner disabled meanwhile) and is destroyed afterwards; WM_QUIT
    // in that loop ends the run with 0.
    int ShowModal(HWND owner) noexcept
    {
        if (!window) {
            endCode = 0;
            const auto box = WindowSystemField(&qm::platform::WindowResolver::dialogBoxIndirectParam);
            if (!box) {
                Ko_SetError(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), nullptr);
                return -1;
            }
            DialogTemplate dialog;
            CreateTemplate(dialog, 0, owner);
            const void* bytes = dialog.GetTemplate();  // a missing template records E_POINTER
            return static_cast<int>(box(bytes, owner, StaticDialogProc, reinterpret_cast<LPARAM>(this)));
        }
        const auto enable = WindowSystemField(&qm::platform::WindowResolver::enableWindow);
        const auto update = WindowSystemField(&qm::platform::WindowResolver::updateWindow);
        const auto loop = WindowSystemField(&qm::platform::WindowResolver::runDialogModalLoop);
        const auto destroy = WindowSystemField(&qm::platform::WindowResolver::destroyWindow);
        if (!enable || !update || !loop || !destroy) {
            Ko_SetError(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), nullptr);
            return -1;
        }
        if (endCode == 0) {
            if (owner)
                enable(owner, FALSE);
            update(window);
            loop(window);
            if (owner)
                enable(owner, TRUE);
        }
        const int code = endCode;
        if (window)
            destroy(window);
        return code;
    }
    // A hidden pop-up (unless the template has WS_VISIBLE) owned by the
    // window given; null on failure.
    HWND CreateModeless(HWND owner) noexcept { return Create(WS_POPUP, owner); }
    // A child dialog inside the window given; null on failure.
    HWND CreateChild(HWND parent) noexcept { return Create(WS_CHILD, parent); }

    // The one dialog procedure of these dialogs; the object is the creation
    // parameter.
    static INT_PTR StaticDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const auto getLong = WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
        const auto setLong = WindowSystemField(&qm::platform::WindowResolver::setWindowLongPtr);
        if (!getLong || !setLong)
            return FALSE;
        if (message == WM_INITDIALOG) {
            auto* self = reinterpret_cast<DialogHandle*>(lParam);
            if (!self)
                return FALSE;
            self->window = dialog;
            setLong(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            self->DialogProc(message, wParam, lParam);
            return FALSE;  // a dialog that wants the focus somewhere sets it itself
        }
        auto* self = reinterpret_cast<DialogHandle*>(getLong(dialog, DWLP_USER));
        if (message == WM_NCDESTROY) {
            setLong(dialog, DWLP_USER, 0);
            if (self)
                self->window = nullptr;
            return FALSE;
        }
        if (!self)
            return FALSE;
        const MessageResult answer = self->DialogProc(message, wParam, lParam);
        if (!answer.handled)
            return FALSE;
        setLong(dialog, DWLP_MSGRESULT, answer.result);
        return TRUE;
    }

protected:
    // Ends the run with the code (once: only while the code is 0).
    void End(int code) noexcept
    {
        if (endCode != 0)
            return;
        endCode = code;
        if (const auto end = WindowSystemField(&qm::platform::WindowResolver::endDialog); end && window)
            end(window, code);
    }

private:
    HWND Create(DWORD style, HWND owner) noexcept
    {
        const auto create = WindowSystemField(&qm::platform::WindowResolver::createDialogIndirectParam);
        if (!create) {
            Ko_SetError(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), nullptr);
            return nullptr;
        }
        endCode = 0;
        DialogTemplate dialog;
        CreateTemplate(dialog, style, owner);
        const void* bytes = dialog.GetTemplate();
        return bytes ? create(bytes, owner, StaticDialogProc, reinterpret_cast<LPARAM>(this)) : nullptr;
    }
};

// The object behind a window of a class whose procedure is
// WindowHandle::ClassProc<T>: made at WM_NCCREATE (its pointer in the
// window's extra bytes at 0; the class reserves sizeof(void*) of them),
// given every later message through WindowProc, deleted at WM_NCDESTROY.
// Messages are the UI layer's ("A") forms: WM_CREATE's CREATESTRUCT names
// are UTF-8.
class WindowHandle {
public:
    explicit WindowHandle(HWND window) noexcept : window(window) {}
    virtual ~WindowHandle() = default;
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    HWND window = nullptr;
    HFONT font = nullptr;  // the font of the last WM_SETFONT, not owned

    // A window procedure for the class of T (constructed from the HWND).
    template <class T>
    static LRESULT ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
    {
        const auto getLong = WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
        const auto setLong = WindowSystemField(&qm::platform::WindowResolver::setWindowLongPtr);
        if (!getLong || !setLong)
            return Default(window, message, wParam, lParam);
        if (message == WM_NCCREATE) {
            auto* made = new (std::nothrow) T(window);
            if (made)
                setLong(window, 0, reinterpret_cast<LONG_PTR>(static_cast<WindowHandle*>(made)));
            return made ? Default(window, message, wParam, lParam) : FALSE;
        }
        auto* object = reinterpret_cast<WindowHandle*>(getLong(window, 0));
        if (message == WM_NCDESTROY) {
            setLong(window, 0, 0);
            delete object;
            return Default(window, message, wParam, lParam);
        }
        return object ? object->WindowProc(message, wParam, lParam) : Default(window, message, wParam, lParam);
    }

    static LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
    {
        const auto def = WindowSystemField(&qm::platform::WindowResolver::defWindowProc);
        return def ? def(window, message, wParam, lParam) : 0;
    }

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_CREATE:
            OnCreate(reinterpret_cast<const CREATESTRUCT*>(lParam));
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_SIZE:
            OnSize();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return OnEraseBackground(reinterpret_cast<HDC>(wParam));
        case WM_SETFONT:
            font = reinterpret_cast<HFONT>(wParam);
            OnSetFont(font);
            if (lParam)
                if (const auto invalidate = WindowSystemField(&qm::platform::WindowResolver::invalidateRect))
                    invalidate(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font);
        case WM_NOTIFY:
            if (const MessageResult answer = OnNotify(reinterpret_cast<NMHDR*>(lParam)); answer.handled)
                return answer.result;
            return Default(window, message, wParam, lParam);
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        default:
            return Default(window, message, wParam, lParam);
        }
    }
    virtual void OnCreate(const CREATESTRUCT*) {}
    virtual void OnDestroy() {}
    virtual void OnSetFont(HFONT) {}
    virtual void OnSize() {}
    virtual LRESULT OnEraseBackground(HDC) { return 1; }  // counts as erased
    // Default: the update rectangle in the system colour COLOR_WINDOW.
    virtual void OnPaint()
    {
        if (const auto paint = WindowSystemField(&qm::platform::WindowResolver::paintSystemColor))
            paint(window, 5 /* COLOR_WINDOW */);
    }
    virtual void OnCommand(UINT, UINT, HWND) {}
    virtual MessageResult OnNotify(NMHDR*) { return {}; }
};

}  // namespace Ko
