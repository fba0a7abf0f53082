// The resolver through which the rest of the process reads the windows
// behind this layer's handles (platform/window_resolver.h).
#include "platform/window_resolver.h"

#include <QApplication>
#include <QFontInfo>
#include <QVariant>

#include <algorithm>
#include <cstring>

#include "guest_layer.h"
#include "message_queue.h"
#include "dc_impl.h"
#include "platform/ui/credential_prompt.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/window_procedure.h"
#include "platform/win_error.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"

namespace qm::platform::ui::detail {
namespace {

int IsWindowOfLayer(HWND window)
{
    return IsWindow(window) ? 1 : 0;
}

int TextLength(HWND window)
{
    if (!IsWindow(window))
        return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

int Text(HWND window, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!IsWindow(window))
        return 0;
    return static_cast<int>(
        SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// The font dialogs and controls show until WM_SETFONT gives another: the
// application's, as the layer's windows use it.
int MessageFont(WindowSystemFont* out)
{
    if (!out)
        return 0;
    *out = {};
    const QFont font = QApplication::font();
    const QFontInfo info(font);
    out->height = -info.pixelSize();
    out->weight = font.weight();
    out->italic = info.italic() ? 1 : 0;
    out->charset = 1;  // DEFAULT_CHARSET
    const QByteArray face = info.family().toUtf8();
    qm::platform::ui::CopyTextToBuffer(face.constData(), static_cast<size_t>(face.size()), out->faceName,
                                       sizeof(out->faceName));
    return 1;
}

int ScreenPixelsPerInch()
{
    return qm::ui::kScreenDpi;
}

HWND Create(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
            int height, HWND parent, HMENU menu, void* param)
{
    return CreateWindowEx(exStyle, className, windowName, style, x, y, width, height, parent, menu, nullptr, param);
}

int Destroy(HWND window)
{
    return ::DestroyWindow(window);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(window, message, wParam, lParam);
}

int Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(window, message, wParam, lParam);
}

LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(window, message, wParam, lParam);
}

LONG_PTR GetLong(HWND window, int index)
{
    return GetWindowLongPtr(window, index);
}

LONG_PTR SetLong(HWND window, int index, LONG_PTR value)
{
    return SetWindowLongPtr(window, index, value);
}

int Show(HWND window, int command)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->ShowWindow(command) : 0;
}

int Enable(HWND window, int enable)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->EnableWindow(enable) : 0;
}

int Enabled(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->IsWindowEnabled() : 0;
}

int Visible(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->IsWindowVisible() : 0;
}

void Update(HWND window)
{
    if (CWnd* w = CWnd::FromHandle(window))
        w->UpdateWindow();
}

HWND DialogItem(HWND window, int id)
{
    CWnd* w = CWnd::FromHandle(window);
    CWnd* item = w ? w->GetDlgItem(id) : nullptr;
    return item ? item->GetSafeHwnd() : nullptr;
}

HWND Parent(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    CWnd* parent = w ? w->GetParent() : nullptr;
    return parent ? parent->GetSafeHwnd() : nullptr;
}

int TextMetrics(HWND window, HFONT font, WindowSystemTextMetrics* out)
{
    static_assert(sizeof(TEXTMETRIC) == sizeof(WindowSystemTextMetrics));
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !out)
        return 0;
    if (!font)
        font = reinterpret_cast<HFONT>(w->SendMessage(WM_GETFONT, 0, 0));
    CClientDC dc(w);
    CFont* previous = font ? dc.SelectObject(CFont::FromHandle(font)) : nullptr;
    TEXTMETRIC metrics{};
    const BOOL read = dc.GetTextMetrics(&metrics);
    if (previous)
        dc.SelectObject(previous);
    std::memcpy(out, &metrics, sizeof metrics);
    return read;
}

INT_PTR DialogBox(const void* dialogTemplate, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    return DialogBoxIndirectParamW(nullptr, dialogTemplate, owner, procedure, parameter);
}

HWND CreateDialog(const void* dialogTemplate, HWND parent, DLGPROC procedure, LPARAM parameter)
{
    return CreateDialogIndirectParamW(nullptr, dialogTemplate, parent, procedure, parameter);
}

int End(HWND dialog, INT_PTR result)
{
    return EndDialog(dialog, result);
}

int ModalLoop(HWND dialog)
{
    return RunDialogModalLoop(dialog);
}

void* WidgetOf(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? static_cast<void*>(w->GetWidget()) : nullptr;
}

uint32_t Register(const WindowSystemClass* windowClass)
{
    if (!windowClass || !windowClass->name)
        return ERROR_INVALID_PARAMETER;
    WNDCLASS record{};
    record.style = windowClass->style;
    record.lpfnWndProc = windowClass->procedure;
    record.cbWndExtra = windowClass->extraBytes;
    record.lpszClassName = windowClass->name;
    if (RegisterClass(&record))
        return 0;
    return GetLastError();
}

int ClassInfo(const char* name, WindowSystemClass* out)
{
    WNDCLASS record{};
    if (!name || !GetClassInfo(nullptr, name, &record))
        return 0;
    if (out)
        *out = {record.style, record.lpfnWndProc, record.cbWndExtra, nullptr};
    return 1;
}

int InvalidateOf(HWND window, const RECT* rect, int erase)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w)
        return 0;
    w->InvalidateRect(rect, erase);
    return 1;
}

int ClientRectOf(HWND window, RECT* out)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !out)
        return 0;
    w->GetClientRect(out);
    return 1;
}

int MoveWindowOf(HWND window, int x, int y, int width, int height, int repaint)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w)
        return 0;
    w->MoveWindow(x, y, width, height, repaint);
    return 1;
}

int WindowRectOf(HWND window, RECT* out)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !out)
        return 0;
    w->GetWindowRect(out);
    return 1;
}

int ClassNameOf(HWND window, char* buffer, int size)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !buffer || size <= 0)
        return 0;
    const CString name = w->GetClassName();
    const int length = std::min(size - 1, name.GetLength());
    std::memcpy(buffer, static_cast<const char*>(name), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

int MeasureText(HWND window, HFONT font, const char* text, int length, RECT* rect, UINT format)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !text || !rect)
        return 0;
    if (!font)
        font = reinterpret_cast<HFONT>(w->SendMessage(WM_GETFONT, 0, 0));
    CClientDC dc(w);
    CFont* previous = font ? dc.SelectObject(CFont::FromHandle(font)) : nullptr;
    const int height = dc.DrawText(text, length, rect, format | DT_CALCRECT);
    if (previous)
        dc.SelectObject(previous);
    return height;
}

int PaintSystemColor(HWND window, int colorIndex)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w)
        return 0;
    CPaintDC dc(w);
    dc.FillRect(&dc.m_ps.rcPaint, CBrush::FromHandle(GetSysColorBrush(colorIndex)));
    return 1;
}

int ScrollInfoOf(HWND window, int bar, SCROLLINFO* info)
{
    CWnd* w = CWnd::FromHandle(window);
    return w && info ? w->GetScrollInfo(bar, info, info->fMask ? info->fMask : SIF_ALL) : 0;
}

int SetScrollPosOf(HWND window, int bar, int position, int redraw)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->SetScrollPos(bar, position, redraw) : 0;
}

HWND SetCaptureOf(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    CWnd* previous = w ? w->SetCapture() : nullptr;
    return previous ? previous->GetSafeHwnd() : nullptr;
}

HWND CaptureOf()
{
    CWnd* holder = CWnd::GetCapture();
    return holder ? holder->GetSafeHwnd() : nullptr;
}

int ReleaseCaptureOf()
{
    return ReleaseCapture();
}

int SetScrollInfoOf(HWND window, int bar, const SCROLLINFO* info, int redraw)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !info)
        return 0;
    SCROLLINFO copy = *info;
    return w->SetScrollInfo(bar, &copy, redraw);
}

int ShowScrollBarOf(HWND window, int bar, int show)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w)
        return 0;
    w->ShowScrollBar(static_cast<UINT>(bar), show);
    return 1;
}

int MessageBoxOf(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBox(owner, text, caption, type);
}

HMENU CreatePopupMenuOf()
{
    CMenu menu;
    return menu.CreatePopupMenu() ? menu.Detach() : nullptr;
}

int AppendMenuOf(HMENU menu, UINT flags, UINT_PTR id, const char* text)
{
    CMenu* held = CMenu::FromHandle(menu);
    return held ? held->AppendMenu(flags, id, text) : 0;
}

int TrackPopupMenuOf(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    CMenu* held = CMenu::FromHandle(menu);
    return held ? held->TrackPopupMenu(flags, x, y, CWnd::FromHandle(owner)) : 0;
}

int DestroyMenuOf(HMENU menu)
{
    CMenu* held = CMenu::FromHandle(menu);
    return held ? held->DestroyMenu() : 0;
}

int DialogMessage(HWND dialog, MSG* msg)
{
    return IsDialogMessageW(dialog, msg);
}

uint32_t PromptCredentials(HWND owner, const WindowSystemCredentialRequest* request, WindowSystemCredentialSink sink,
                           void* context)
{
    if (!request || !sink)
        return ERROR_INVALID_PARAMETER;
    CredentialPromptRequest asked;
    asked.caption = request->caption ? request->caption : "";
    asked.message = request->message ? request->message : "";
    asked.userName = request->userName ? request->userName : "";
    asked.flags = request->flags;
    CredentialPromptResult typed;  // wiped when it goes
    const DWORD status = PromptForCredentials(owner, asked, typed);
    if (status == NO_ERROR)
        sink(context, typed.userName.data(), typed.userName.size(), typed.password.data(), typed.password.size());
    return status;
}

int SystemMetrics(int index)
{
    return GetSystemMetrics(index);
}

const WindowResolver kResolver{sizeof(WindowResolver),
                               IsWindowOfLayer,
                               TextLength,
                               Text,
                               MessageFont,
                               ScreenPixelsPerInch,
                               Create,
                               Destroy,
                               Send,
                               Post,
                               Default,
                               GetLong,
                               SetLong,
                               Show,
                               Enable,
                               Enabled,
                               Visible,
                               Update,
                               DialogItem,
                               Parent,
                               TextMetrics,
                               DialogBox,
                               CreateDialog,
                               End,
                               ModalLoop,
                               WidgetOf,
                               Register,
                               ClassInfo,
                               InvalidateOf,
                               ClientRectOf,
                               MoveWindowOf,
                               WindowRectOf,
                               ClassNameOf,
                               SystemMetrics,
                               MeasureText,
                               PaintSystemColor,
                               ScrollInfoOf,
                               SetScrollPosOf,
                               SetCaptureOf,
                               CaptureOf,
                               ReleaseCaptureOf,
                               SetScrollInfoOf,
                               ShowScrollBarOf,
                               MessageBoxOf,
                               CreatePopupMenuOf,
                               AppendMenuOf,
                               TrackPopupMenuOf,
                               DestroyMenuOf,
                               DialogMessage,
                               PromptCredentials};

}  // namespace

const WindowResolver* OwnWindowResolver()
{
    return &kResolver;
}

void RegisterWindowResolver()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && !application->property(kWindowResolverProperty).isValid())
        application->setProperty(kWindowResolverProperty,
                                 QVariant::fromValue(reinterpret_cast<quintptr>(&kResolver)));
}

}  // namespace qm::platform::ui::detail
