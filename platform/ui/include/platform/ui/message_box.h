// Message boxes with the MB_ styles and ID results of Windows, over Qt's
// message box. Tests answer them through a hook, so nothing blocks.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/win_messages.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Shows the box and waits for the button (IDOK, IDCANCEL, IDYES, IDNO,
// ...). A box closed without a button answers IDCANCEL when it has Cancel,
// else its last button (IDOK for MB_OK, IDNO for MB_YESNO). A null caption
// is "Error", as on Windows.
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
// The application's name is the caption.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The system's alert sound (one sound for every type).
BOOL MessageBeep(UINT type);

namespace qm::platform::ui {

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT type;
};
// While set, boxes are not shown: the hook's answer is the result. Without a
// hook on a display-less (offscreen) platform the default button answers,
// so an unattended run never hangs on a box nobody can see.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHook(MessageBoxHook hook);
// While set, MessageBeep calls the hook with its type instead of sounding.
using MessageBeepHook = std::function<void(UINT)>;
void SetMessageBeepHook(MessageBeepHook hook);
// The default button's id for the style (MB_DEFBUTTONn of its buttons).
int DefaultMessageBoxButton(UINT type);
// Draws the box as it would show into a PNG file (for documentation).
bool RenderMessageBoxToPng(LPCTSTR text, LPCTSTR caption, UINT type, const std::string& path);

}  // namespace qm::platform::ui
