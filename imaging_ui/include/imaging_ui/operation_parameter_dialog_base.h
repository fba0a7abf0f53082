// The contract of a parameter dialog hosted by the image operation dialog:
// a child dialog without a template that builds its controls, names its
// operation, runs it on the whole source (Apply) or on a given image
// (Preview), and asks its host to restart the preview countdown whenever a
// control changes (by sending itself OIP_MSG_PARAMETER_CHANGED, which the
// base hands to the host).
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/ui/dialog.h"
#include "utility/status_model.h"

class COIPImage;
class COIPImageOperationDialog;
struct COIPImagePair;

// The parameter dialogs' change notifications.
constexpr UINT OIP_MSG_PARAMETER_CHANGED = 0x464;
constexpr UINT OIP_MSG_PARAMETER_CHANGED_2 = 0x465;
constexpr UINT OIP_MSG_PARAMETER_CHANGED_3 = 0x466;
// The colour picked in the host's source pane (lParam), posted to the dialog.
constexpr UINT OIP_MSG_COLOR_PICKED = 0x40A;
// The source pane's toolbar: zoom in, zoom out, zoom to fit, pan, free zoom.
constexpr uint64_t OIP_DEFAULT_VIEWER_BUTTONS = 0x607;

class COIPImageOperationParameterDialogBASE : public CDialog {
public:
    COIPImageOperationParameterDialogBASE();
    ~COIPImageOperationParameterDialogBASE() override;

    using CDialog::Create;
    // Builds the dialog as a child of the parent; the base makes nothing.
    virtual BOOL Create(CWnd* parent);
    // The translated title of the operation.
    virtual CString GetTitle() = 0;
    // Runs the operation on the source pair's image and stores the new image
    // in the result pair (reset first); FALSE when a pair or the source image
    // is missing or the operation fails.
    virtual BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) = 0;
    // The operation on the image (8- or 24-bit); a new image the caller owns, or null.
    virtual COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) = 0;
    // Once, at the end of the host's initialisation.
    virtual void OnHostReady();
    // The source pane's toolbar buttons (the viewer's bits).
    virtual uint64_t GetViewerToolbarButtons();

    // Translates the window, then the default.
    BOOL OnInitDialog() override;
    // Enter and Esc inside the hosted dialog close nothing.
    void OnOK() override;
    void OnCancel() override;

    COIPImageOperationDialog* owner = nullptr;  // the host; not owned
    COIPImagePair* source = nullptr;            // the host's source pair; not owned
    BYTE singleChannel = 1;                     // 0 for a 24-bit source
    int templateId = 0;
    CString templateName;

protected:
    // Makes the dialog's own window: a visible child at (0, 0), width by height pixels.
    BOOL CreateChildWindow(CWnd* parent, int width, int height);
    // Sends the change on to the host.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Apply as most operations do it: Preview on the whole source image.
    BOOL ApplyThroughPreview(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress);
    // Tells the host to restart its countdown (nothing without one).
    void RestartHostCountdown();
};
