// The dialog manager: dialogs made from extended dialog templates
// (DLGTEMPLATEEX, platform/dialog_template.h) and run by a dialog procedure,
// as USER makes them. The template's controls are made by class name
// (window_procedure.h; ordinals 0x0080 to 0x0085 are "Button", "Edit",
// "Static", "ListBox", "ScrollBar", "ComboBox"), placed in dialog units of
// the template's font (DS_SETFONT: WM_SETFONT goes to the dialog, then to
// each control, before WM_INITDIALOG) and the dialog is centred on its owner
// with DS_CENTER. The dialog procedure sees every message first; what it
// does not take gets the dialog's default processing (CDialog's: Tab moves
// the focus, Enter sends WM_COMMAND with the default button's id, Esc and
// the close box send IDCANCEL) but the default ends nothing: only EndDialog
// does. A handled message answers the DWLP_MSGRESULT slot.
//
// The template bytes are read as far as the template's own counts reach,
// as Windows reads them; the caller vouches for that memory.
#pragma once

#include "platform/ui/window_long.h"

// DLGPROC and the DWLP_ slots are the platform core's (win_messages.h).

// A modal run: the owner is disabled meanwhile and enabled again after;
// EndDialog's result, -1 (ERROR_INVALID_PARAMETER) for bytes that are no
// extended template or a dialog that could not be made. WM_INITDIALOG has
// the parameter as lParam.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM parameter);
// A modeless dialog (WS_POPUP, owned by the window given) or a child dialog
// (WS_CHILD in the template, inside the window given), shown only when its
// template has WS_VISIBLE; null on failure. It belongs to itself and goes
// when it is destroyed.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM parameter);
// Ends a modal run with the result, or hides a modeless dialog and ends a
// modal loop over it (RunDialogModalLoop). FALSE for a window that is no
// dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Offers a message taken by a loop of the caller's own to the dialog's
// keyboard handling. FALSE when the message is for no window of the dialog
// (nor the dialog itself): the caller dispatches it. Otherwise TRUE, the
// message handled: Tab and Shift+Tab move the focus through the dialog's
// visible, enabled WS_TABSTOP controls in creation order (wrapping), Enter
// sends WM_COMMAND with the default button's id and Esc with IDCANCEL
// (nothing when that button is disabled), their characters are swallowed;
// a control that answers WM_GETDLGCODE with DLGC_WANTALLKEYS (or
// DLGC_WANTTAB, for Tab) gets the key instead, and every other message is
// sent to its window.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

namespace qm::platform::ui {

// Runs the messages of the process until EndDialog ends the dialog, the
// dialog is destroyed, or WM_QUIT (PostQuitMessage) arrives; a quit that
// arrives here is taken and goes no further, as GetMessage takes it. The
// owner is not touched. Messages already queued are handled first and the
// dialog is shown (SW_SHOWNORMAL) only when they did not end it. Returns
// 1 when EndDialog ended the loop, 0 on WM_QUIT, -1 when the dialog is gone
// or is no dialog of ours.
int RunDialogModalLoop(HWND dialog);

}  // namespace qm::platform::ui
