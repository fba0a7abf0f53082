/*
 * Runs Win32-style dialogs from an in-memory template on top of CDialog. Both creation functions
 * parse the template with ReadTemplate and hand it to a TemplateDialog, which builds the controls,
 * places the window and passes its messages to the caller's dialog procedure. A modal dialog lives
 * on the stack for the length of DoModal, while a modeless one is allocated on the heap and
 * deletes itself when its window goes. Since a dialog procedure can destroy the dialog at almost
 * any point, code that runs after a callback checks a shared alive flag or looks the window up
 * again by handle.
 */
#include "platform/ui/dialog_manager.h"

#include <QString>
#include <QWidget>

#include <cstring>
#include <memory>

#include "message_queue.h"
#include "platform/dialog_template.h"
#include "platform/mul_div.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/owner_draw_items.h"
#include "platform/ui/window_procedure.h"
#include "platform/win_error.h"
#include "wnd_internals.h"

namespace {

// Messages whose dialog-procedure answer is the message's result itself,
// not the DWLP_MSGRESULT slot.
bool AnswersDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

QByteArray Utf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toUtf8();
}

// Predefined classes come as ordinals 0x80 to 0x85, so the order of the table matters: 0x82 gives
// index 2, "Static". An ordinal outside that range yields an empty name, and a class given by name
// is only converted to UTF-8.
QByteArray ClassName(const qm::platform::DialogTemplateName& name)
{
    static const char* const kOrdinals[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    if (name.IsOrdinal())
        return name.ordinal >= 0x80 && name.ordinal <= 0x85 ? QByteArray(kOrdinals[name.ordinal - 0x80])
                                                            : QByteArray();
    return Utf8(name.name);
}

class TemplateDialog final : public CDialog {
public:
    TemplateDialog(qm::platform::DialogTemplate dialog, DLGPROC procedure, LPARAM parameter, CWnd* owner,
                   bool ownsItself)
        : CDialog(0, owner), m_template(std::move(dialog)), m_procedure(procedure), m_parameter(parameter),
          m_ownsItself(ownsItself)
    {
        // The slots must have their room before StoreSlot first runs, because StoreSlot copies
        // into extraBytes without checking its size.
        internals()->extraBytes.assign(DLGWINDOWEXTRA, 0);
        internals()->ncMessages = true;
        SetTemplateStyle(m_template.style);
        const QByteArray caption = Utf8(m_template.title);
        SetTemplateCaption(caption.constData());
    }

    BOOL MakeModeless(CWnd* parent)
    {
        if (!MakeWindow(parent, false))
            return FALSE;
        // The dialog procedure has already seen WM_INITDIALOG when MakeWindow returns and may have
        // ended the dialog there, so a visible style alone is not enough to show it.
        if ((m_template.style & WS_VISIBLE) && !HasEnded() && m_hWnd)
            ShowWindow(SW_SHOW);
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The handle is kept in a local because m_hWnd can no longer be read once the procedure
        // has destroyed the object.
        const HWND self = m_hWnd;
        // WM_INITDIALOG gets its real arguments here, whatever the sender passed: the control
        // proposed for the focus and the caller's creation parameter.
        if (message == WM_INITDIALOG) {
            wParam = reinterpret_cast<WPARAM>(FirstTabStop());
            lParam = m_parameter;
        }
        if (m_procedure && self) {
            // Clearing the slot first keeps a result left by an earlier message from being
            // returned for this one when the procedure answers TRUE without storing anything.
            StoreSlot(DWLP_MSGRESULT, 0);
            // A copy of the shared flag outlives the object, so it can still be read after the
            // procedure has deleted the dialog. No member may be touched before that test.
            const std::shared_ptr<bool> alive = internals()->alive;
            const INT_PTR handled = m_procedure(self, message, wParam, lParam);
            if (!*alive || message == WM_INITDIALOG || message == WM_NCDESTROY)
                return handled;
            // A nonzero answer ends the handling. For WM_CTLCOLORSTATIC the returned brush is
            // itself the result; for a message outside the direct list, a procedure that stores 5
            // in DWLP_MSGRESULT and returns TRUE makes the result 5. Zero falls through to
            // CDialog's default handling.
            if (handled)
                return AnswersDirectly(message) ? handled : GetWindowLongPtr(self, DWLP_MSGRESULT);
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

protected:
    // Only the dialog procedure ends a dialog of the dialog manager.
    void OnOK() override {}
    void OnCancel() override {}

    void CreateControls() override
    {
        StoreSlot(DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(m_procedure));
        // The font comes before any measuring, since template coordinates are dialog units, which
        // are based on the dialog's font. It is a member because the controls go on using its
        // handle after this method returns.
        if (m_template.hasFont) {
            LOGFONT description{};
            // Points become pixels at 96 dots per inch, and the minus sign asks for character
            // height rather than cell height: 9 points give -12.
            description.lfHeight = -MulDiv(m_template.pointSize, 96, 72);
            description.lfWeight = m_template.weight;
            description.lfItalic = m_template.italic;
            description.lfCharSet = m_template.charset;
            const QByteArray face = Utf8(m_template.typeface);
            qm::platform::ui::CopyTextToBuffer(face.constData(), static_cast<size_t>(face.size()),
                                               description.lfFaceName, sizeof(description.lfFaceName));
            if (m_font.CreateFontIndirect(&description))
                SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
        }
        CRect client(0, 0, m_template.cx, m_template.cy);
        MapDialogRect(client);
        if (QWidget* widget = GetWidget())
            widget->resize(client.Width(), client.Height());
        for (const qm::platform::DialogTemplateItem& item : m_template.items) {
            // The item's corners are mapped, not its size, so the width and height passed on are
            // differences between converted edges.
            CRect place(item.x, item.y, item.x + item.cx, item.y + item.cy);
            MapDialogRect(place);
            const QByteArray className = ClassName(item.windowClass);
            const QByteArray title = Utf8(item.title.name);
            const HWND control = CreateWindowEx(
                item.exStyle, className.constData(), title.constData(), item.style | WS_CHILD, place.left,
                place.top, place.Width(), place.Height(), m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id & 0xFFFF)), nullptr, nullptr);
            // A control that can't be made is left out and the rest of the dialog is still built.
            if (!control)
                continue;
            if (m_font.GetSafeHandle())
                ::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
            // The low four bits hold the button type as a number, not as flags, hence the mask and
            // the comparison. The default moves only while it is still IDOK, so once a button with
            // another id has taken it, later default-styled buttons change nothing.
            if (className.compare("Button", Qt::CaseInsensitive) == 0 && ((item.style & 0xF) == BS_DEFPUSHBUTTON || (item.style & 0xF) == BS_DEFSPLITBUTTON) &&
                GetDefID() == IDOK)
                SetDefID(item.id & 0xFFFF);
        }
    }

    void PlaceWindow() override
    {
        if (m_template.style & DS_CENTER) {
            CenterWindow();
            return;
        }
        // An empty rectangle serves to convert a single point from dialog units. The size was
        // already set in CreateControls, so both moves below leave it alone.
        CRect place(m_template.x, m_template.y, m_template.x, m_template.y);
        MapDialogRect(place);
        if (GetStyle() & WS_CHILD) {
            SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        // A pop-up's place counts from its owner's client area.
        CPoint origin(0, 0);
        if (CWnd* owner = GetParent())
            owner->ClientToScreen(&origin);
        // With the owner's client area at (200, 100) on the screen and a converted place of (15,
        // 20), the dialog goes to (215, 120). Without an owner the origin stays (0, 0).
        SetWindowPos(nullptr, origin.x + place.left, origin.y + place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Only a modeless dialog was allocated with new; deleting the modal one, a local of
    // DialogBoxIndirectParamW, would be undefined behaviour.
    void PostNcDestroy() override
    {
        if (m_ownsItself)
            delete this;
    }

private:
    void StoreSlot(int index, LONG_PTR value)
    {
        // The index is an offset into the storage that need not suit a LONG_PTR's alignment, which
        // is why the value is copied with memcpy.
        auto& extra = internals()->extraBytes;
        std::memcpy(extra.data() + index, &value, sizeof value);
    }

    // Takes the first child, in GetChildren order, that is enabled and has WS_TABSTOP; null when
    // there is none.
    HWND FirstTabStop() const
    {
        for (CWnd* child : GetChildren())
            if ((child->GetStyle() & WS_TABSTOP) && child->IsWindowEnabled())
                return child->GetSafeHwnd();
        return nullptr;
    }

    qm::platform::DialogTemplate m_template;
    DLGPROC m_procedure;
    LPARAM m_parameter;
    bool m_ownsItself;
    CFont m_font;
};

// A null pointer and an unreadable template both set ERROR_INVALID_PARAMETER, so the callers only
// test for an empty result.
std::optional<qm::platform::DialogTemplate> ReadTemplate(const void* bytes)
{
    if (!bytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // Bounded by what the template says of itself (see the header).
    auto dialog = qm::platform::ReadDialogTemplateEx(
        std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size_t{1} << 24));
    if (!dialog)
        SetLastError(ERROR_INVALID_PARAMETER);
    return dialog;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM parameter)
{
    auto dialog = ReadTemplate(dialogTemplate);
    if (!dialog)
        return -1;
    CWnd* ownerWindow = CWnd::FromHandle(owner);
    // The owner is enabled afterwards only if this call disabled it. An owner that an outer modal
    // dialog had already disabled must stay so.
    const bool reenable = ownerWindow && ownerWindow->IsWindowEnabled();
    if (reenable)
        ownerWindow->EnableWindow(FALSE);
    INT_PTR result;
    {
        TemplateDialog modal(std::move(*dialog), procedure, parameter, ownerWindow, false);
        result = modal.DoModal();
    }
    // The owner is looked up again because it may have been destroyed while the dialog ran.
    if (reenable && (ownerWindow = CWnd::FromHandle(owner)) != nullptr)
        ownerWindow->EnableWindow(TRUE);
    return result;
}

HWND CreateDialogIndirectParamW(HINSTANCE, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM parameter)
{
    auto dialog = ReadTemplate(dialogTemplate);
    if (!dialog)
        return nullptr;
    CWnd* parentWindow = CWnd::FromHandle(parent);
    auto* modeless = new TemplateDialog(std::move(*dialog), procedure, parameter, parentWindow, true);
    // Taken before the window is made, since creating it can already run the dialog procedure and
    // delete the object.
    const std::shared_ptr<bool> alive = modeless->internals()->alive;
    if (!modeless->MakeModeless(parentWindow)) {
        // Gone with its window when the window was made; never made otherwise.
        if (*alive) {
            // With a window, destroying it leads to PostNcDestroy, which deletes the object; a
            // second delete here would free it twice. Without a window nothing else would free it.
            if (modeless->GetSafeHwnd())
                modeless->DestroyWindow();
            else
                delete modeless;
        }
        return nullptr;
    }
    return *alive ? modeless->GetSafeHwnd() : nullptr;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto* window = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    window->EndDialog(static_cast<int>(result));
    return TRUE;
}

namespace qm::platform::ui {

// Returns 1 when the dialog has ended, 0 when a quit request stopped the loop, and -1 when the
// handle is no dialog or the dialog is gone without having ended.
int RunDialogModalLoop(HWND dialog)
{
    auto* window = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
    if (!window)
        return -1;
    if (window->HasEnded())
        return 1;
    bool quit = false;
    // The handler is in place before any message is handled, so a quit already waiting in the
    // queue is noticed too. It finds the dialog by handle because the window may be gone by then.
    detail::QuitHandlerScope quitHere([&](int) {
        quit = true;
        if (auto* running = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog)))
            running->EndModalLoop(0);
    });
    detail::HandleQueuedMessages();
    // The queued messages may have destroyed the dialog or ended it, so the old pointer is not
    // reused and the loop is entered only if the dialog is still open.
    window = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
    if (!window)
        return -1;
    if (quit)
        return 0;
    if (window->HasEnded())
        return 1;
    window->RunModalLoop(MLF_SHOWONIDLE);
    if (quit)
        return 0;
    window = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
    return window && window->HasEnded() ? 1 : -1;
}

}  // namespace qm::platform::ui
