// What the designer's tile and help dialogs share: the program background
// and the colours of its titles and buttons.
#pragma once

#include "controls/button_with_help.h"
#include "platform/afx.h"
#include "platform/ui/dialog.h"
#include "utility/background_set.h"

namespace plotwright {

inline constexpr COLORREF kDesignerNavy = RGB(0, 0, 128);
inline constexpr COLORREF kDesignerGrey = RGB(192, 192, 192);

// The program background (the background set's default entry) over the
// control's own.
inline void TakeProgramBackground(COSPBackground& background)
{
    background.CopyFrom(OSPGetBackgroundSet().Find(OSP_BACKGROUND_DEFAULT_ID1, OSP_BACKGROUND_DEFAULT_ID2));
}

// TEMPORARY until the shared dialog helpers land in the control library.
inline CRect DialogUnits(const CDialog& dialog, int left, int top, int width, int height)
{
    CRect rect(left, top, left + width, top + height);
    dialog.MapDialogRect(rect);
    return rect;
}
inline void SizeClientInUnits(CDialog& dialog, int width, int height)
{
    CRect frame = DialogUnits(dialog, 0, 0, width, height);
    CRect client, window;
    dialog.GetClientRect(client);
    dialog.GetWindowRect(window);
    frame.right += window.Width() - client.Width();
    frame.bottom += window.Height() - client.Height();
    dialog.SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
}
inline void SetUpDesignerButton(COCTRLPButtonWithHelp& button, UINT bitmap, const char* help)
{
    button.SetBitmap(bitmap, kDesignerGrey);
    button.SetImageBoxColor(kDesignerGrey);
    button.SetImageBoxMinSize(40, 40);
    button.SetHelpText(help);
}

}  // namespace plotwright
