/*
 * Supplies the shared behaviour of parameter pages that live as child windows inside an operation
 * dialog. A derived page builds its window through CreateChildWindow, and a parameter-changed
 * message sent to it is caught in OnWndMsg, which restarts the owner's preview countdown.
 * ApplyThroughPreview produces the final result with the same Preview call, so the two cannot
 * drift apart.
 */
#include "imaging_ui/operation_parameter_dialog_base.h"

#include "imaging_ui/image_operation_dialog.h"
#include "imaging/image_pair.h"
#include "utility_ui/window_translation.h"

COIPImageOperationParameterDialogBASE::COIPImageOperationParameterDialogBASE()
{
    // A child style makes the page part of its parent instead of a free-standing window, and it
    // has to be set before the window is created.
    SetTemplateStyle(WS_CHILD | WS_VISIBLE);
}

COIPImageOperationParameterDialogBASE::~COIPImageOperationParameterDialogBASE()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COIPImageOperationParameterDialogBASE::Create(CWnd*)
{
    // There is no window to build at this level. A derived page has to override this, or a host
    // that calls Create sees a failure.
    return FALSE;
}

void COIPImageOperationParameterDialogBASE::OnHostReady() {}

uint64_t COIPImageOperationParameterDialogBASE::GetViewerToolbarButtons()
{
    return OIP_DEFAULT_VIEWER_BUTTONS;
}

BOOL COIPImageOperationParameterDialogBASE::OnInitDialog()
{
    OSPTranslateWindow(this);
    return CDialog::OnInitDialog();
}

// CDialog's own OnOK and OnCancel end the dialog. Empty versions keep Enter and Escape from
// closing the page inside its host.
void COIPImageOperationParameterDialogBASE::OnOK() {}

void COIPImageOperationParameterDialogBASE::OnCancel() {}

BOOL COIPImageOperationParameterDialogBASE::CreateChildWindow(CWnd* parent, int width, int height)
{
    if (!parent || !parent->GetSafeHwnd() || !CDialog::Create(0, parent))
        return FALSE;
    // The layer centres a dialog on its parent; a hosted one sits at the origin.
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL COIPImageOperationParameterDialogBASE::ApplyThroughPreview(COIPImagePair* sourcePair, COIPImagePair* resultPair,
                                                                OSPPositionCallback progress)
{
    if (!sourcePair || !resultPair)
        return FALSE;
    // The reset comes before the source image is tested, so a failed call does not leave an
    // earlier result in the pair.
    resultPair->Reset();
    if (!sourcePair->image)
        return FALSE;
    resultPair->image = Preview(sourcePair->image, progress);
    return resultPair->image != nullptr;
}

void COIPImageOperationParameterDialogBASE::RestartHostCountdown()
{
    // A page used without an owner has no countdown, and the change is then ignored.
    if (owner)
        owner->RestartPreviewCountdown();
}

BOOL COIPImageOperationParameterDialogBASE::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Caught ahead of CDialog's own dispatch. TRUE tells the caller that the message is finished
    // and that *result holds its answer.
    if (message == OIP_MSG_PARAMETER_CHANGED) {
        RestartHostCountdown();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
