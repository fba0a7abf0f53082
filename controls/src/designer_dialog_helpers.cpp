/*
 * Shared helpers for dialogs that size and place their controls in code: sizing the client area,
 * moving children, handling list notifications, opening maximised and giving buttons one look.
 * They keep no state of their own and work on the windows passed in.
 */
#include "controls/designer_dialog_helpers.h"

#include "platform/ui/system_metrics.h"
#include "utility_ui/background_set.h"
#include "utility/translator.h"

namespace qm::controls {

void SizeClientInUnits(CDialog& dialog, int width, int height)
{
    CRect frame = DialogUnits(dialog, 0, 0, width, height);
    CRect client, window;
    dialog.GetClientRect(client);
    dialog.GetWindowRect(window);
    // SetWindowPos takes the outer size, so borders and caption are added: a window 316 wide with
    // a client area of 300 adds 16.
    frame.right += window.Width() - client.Width();
    frame.bottom += window.Height() - client.Height();
    dialog.SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

CRect ChildRect(CWnd& parent, CWnd& control)
{
    CRect rect;
    control.GetWindowRect(rect);
    // GetWindowRect gives screen coordinates, but PlaceChild needs them relative to the parent.
    parent.ScreenToClient(rect);
    return rect;
}

void PlaceChild(CWnd& control, const CRect& rect)
{
    control.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
}

// Cancel is placed first, as OK lines up with its left edge. With cx 400, margin 10 and buttons 80
// wide, Cancel starts at 310 and OK at 220. The returned OK rectangle shows where the free space
// ends.
CRect PlaceOkCancel(CWnd& parent, CWnd& ok, CWnd& cancel, int cx, int cy, int margin)
{
    CRect cancelRect = ChildRect(parent, cancel);
    cancelRect.MoveToXY(cx - margin - cancelRect.Width(), cy - margin - cancelRect.Height());
    PlaceChild(cancel, cancelRect);
    CRect okRect = ChildRect(parent, ok);
    okRect.MoveToXY(cancelRect.left - margin - okRect.Width(), cy - margin - okRect.Height());
    PlaceChild(ok, okRect);
    return okRect;
}

// Both callbacks must be set, since calling an empty std::function throws. FALSE leaves the
// notification to the caller.
BOOL HandleDesignerListNotify(LPARAM lParam, UINT listId, const std::function<void()>& selectionChanged,
                              const std::function<void()>& open)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->idFrom != listId)
        return FALSE;
    switch (header->code) {
    case NM_CLICK:
    case LVN_ITEMCHANGED: selectionChanged(); return TRUE;
    case NM_DBLCLK: open(); return TRUE;
    default: return FALSE;
    }
}

void ShowMaximised(CDialog& dialog)
{
    RECT work{};
    // This becomes the size the dialog returns to when it is restored; an empty work area is
    // skipped.
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left && work.bottom > work.top)
        dialog.SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                            SWP_NOZORDER);
    // Maximised once shown: a modal dialog is shown as it starts its run,
    // and showing it earlier would make it modeless.
    constexpr UINT kMaximise = WM_APP + 0x51;
    dialog.MapMessage(kMaximise, [&dialog](WPARAM, LPARAM) -> LRESULT {
        dialog.ShowWindow(SW_SHOWMAXIMIZED);
        return 0;
    });
    // Posted rather than sent, so it waits for the message loop. The window must already exist.
    dialog.PostMessage(kMaximise);
}

void AddDesignerButton(COCTRLPGraphicButtonListCtrl& list, UINT id, UINT bitmap, const char* caption,
                       const char* tip, BOOL enabled)
{
    list.AddButton(id, bitmap, OSPTranslate(caption), OSPTranslate(tip), 0, enabled, kDesignerBlue, kDesignerNavy,
                   nullptr, nullptr, kDesignerGrey);
}

void SetUpDesignerButton(COCTRLPButtonWithHelp& button, UINT bitmap, const char* help)
{
    button.SetBitmap(bitmap, kDesignerGrey);
    button.SetImageBoxColor(kDesignerGrey);
    button.SetImageBoxMinSize(40, 40);
    button.SetHelpText(help);
}

void TakeProgramBackground(COSPBackground& background)
{
    background.CopyFrom(OSPGetBackgroundSet().Find(-1, 0x7FFFFFFF));
}

}  // namespace qm::controls
