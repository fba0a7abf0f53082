// The window and dialog runtime of the library's user interface: the
// process's window system (the UI layer's record, platform/window_resolver.h),
// Ko::MessageResult, Ko::DialogHandle (the base of every library dialog and
// of the main program's own dialogs built on library templates) and
// Ko::DialogLayout (dialog units of a window's font). The classes are
// inline: the main program compiles them too, and they reach the windows
// through the same record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/Dialogs.h"
#include "Ko/Error.h"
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

}  // namespace Ko
