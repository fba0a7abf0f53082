// The modal dialog of one image operation: the source image in a zoomable,
// pannable pane, the operation applied to the part of it in view in a
// preview pane, and the operation's parameter dialog in a strip below. A
// change of a parameter, of the source pane's zoom or scroll position, or
// of the window size restarts a one-second countdown (two 500 ms ticks),
// after which the preview is recomputed. OK runs the operation on the whole
// image; Cancel gives nothing back.
#pragma once

#include <memory>

#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "imaging/image_pair.h"
#include "imaging_ui/image_viewer_control.h"
#include "imaging_ui/operation_parameter_dialog_base.h"
#include "imaging_ui/scrollable_parameters_list.h"
#include "utility_ui/control_position_manager.h"
#include "utility_ui/window_timer.h"

class COSPStatusDisplayManagerBase;

// The source pane's notification message (wParam the viewer's code).
constexpr UINT OIP_MSG_SOURCE_PANE = 0x464;
// The pane and control ids.
constexpr UINT OIP_ID_SOURCE_PANE = 100;
constexpr UINT OIP_ID_PREVIEW_PANE = 101;
constexpr UINT OIP_ID_PANE_TITLE = 102;
constexpr UINT OIP_ID_STATUS_LINE = 104;
constexpr UINT OIP_ID_PARAMETER_LIST = 105;
// The countdown's ticks and their length.
constexpr int OIP_PREVIEW_TICKS = 2;
constexpr UINT OIP_PREVIEW_TICK_MS = 500;

class COIPImageOperationDialog : public COCTRLPDialog {
public:
    explicit COIPImageOperationDialog(CWnd* parent = nullptr);
    ~COIPImageOperationDialog() override;

    void SetTitleSuffix(const char* suffix) { m_titleSuffix = suffix ? suffix : ""; }
    void SetOkBitmap(int resourceId, int transparent);
    void SetCancelBitmap(int resourceId, int transparent);
    // Takes the image (null empties the source).
    void SetSourceImage(COIPImage* image);
    // Takes the dialog over, with the source pair and the channel flag.
    void SetParameterDialog(COIPImageOperationParameterDialogBASE* dialog);

    // Stops the timer, sets the countdown to two ticks, retitles the preview
    // and starts the 500 ms timer.
    void RestartPreviewCountdown();
    // Hides the preview pane (and its title) and the OK button; with OK
    // hidden Cancel reads "Close".
    void SetPreviewMode(BYTE hidePreview, BYTE hideOk);
    // Computes the preview of the source pane's visible part now.
    void RecomputePreview();

    COIPImageViewerControl& GetSourcePane() { return m_sourcePane; }
    COIPImageViewerControl& GetPreviewPane() { return m_previewPane; }
    COCTRLPColorStatic& GetSourceTitle() { return m_sourceTitle; }
    COCTRLPColorStatic& GetPreviewTitle() { return m_previewTitle; }
    COCTRLPColorStatic& GetStatusLine() { return m_statusLine; }
    COCTRLPButton& GetOkButton() { return m_okButton; }
    COCTRLPButton& GetCancelButton() { return m_cancelButton; }
    COIPScrollableParametersList* GetParameterList() const { return m_parameterList.get(); }
    COIPImageOperationParameterDialogBASE* GetParameterDialog() const { return m_parameterDialog.get(); }
    const COSPTimer& GetPreviewTimer() const { return m_previewTimer; }
    int GetCountdown() const { return m_countdown; }
    COIPImagePair& GetSource() { return m_source; }
    COIPImagePair& GetResult() { return m_result; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT OnSourcePaneNotify(WPARAM code, LPARAM value);
    void RefreshPreviewTitle();
    BOOL CreateControlsAndLayout();
    void AddSourcePaneLayout(bool fullWidth);
    void RestoreStatusDisplay();

    COWPControlPositionManager m_layout;
    COIPImageViewerControl m_sourcePane;
    COIPImageViewerControl m_previewPane;
    COCTRLPColorStatic m_sourceTitle;
    COCTRLPColorStatic m_previewTitle;
    COCTRLPButton m_okButton;
    COCTRLPButton m_cancelButton;
    COCTRLPColorStatic m_statusLine;
    std::unique_ptr<COIPScrollableParametersList> m_parameterList;
    CString m_titleSuffix;
    int m_okBitmap = 0;
    int m_okTransparent = -1;
    int m_cancelBitmap = 0;
    int m_cancelTransparent = -1;
    COIPImagePair m_source;
    COIPImagePair m_result;
    CWnd* m_savedStatusWindow = nullptr;
    COSPStatusDisplayManagerBase* m_savedDisplayManager = nullptr;
    bool m_statusRouted = false;
    COSPTimer m_previewTimer;
    int m_countdown = 0;
    std::unique_ptr<COIPImageOperationParameterDialogBASE> m_parameterDialog;
    // An operation is running (its Esc test pumps messages meanwhile).
    bool m_busy = false;
    // The countdown ran out during an operation: recompute once it returns.
    bool m_previewPending = false;
};

// Runs the dialog modally over the parent with the parameter dialog (taken
// over, deleted in every case) on the image. Without take ownership the
// dialog works on a copy and the caller keeps its image; with it the image
// is deleted in every case. The bitmap ids (0: text buttons) and their
// transparent colours dress OK and Cancel; the suffix (or null) follows the
// title after " - ". The whole-image result, owned by the caller, or null
// on Cancel, for a null image or dialog, or when the dialog cannot run.
COIPImage* OIPRunImageOperationDialog(COIPImageOperationParameterDialogBASE* dialog, CWnd* parent, COIPImage* image,
                                      BYTE takeOwnership, int okBitmap, int okTransparent, int cancelBitmap,
                                      int cancelTransparent, const char* titleSuffix);
