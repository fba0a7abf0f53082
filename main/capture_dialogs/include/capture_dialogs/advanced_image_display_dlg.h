// CAdvancedImageDisplayDlg: the modal "Image Display" a capture plug-in
// opens on one image through its host callback. It works on a private copy
// of the image's first frame: flips, rotations and enhancements replace the
// working image and keep the one they replace in the undo history; Undo,
// Redo and Original step through it. The displayed image is the working
// image with the program's real-time filter on top, and is what copies and
// exports take. Nothing of the pixels goes back to the caller: the only
// change written into the caller's dataset is the measurement calibration.
#pragma once

#include <memory>

#include "annotations/label_manager.h"
#include "annotations/undo_redo.h"
#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/graphic_button_list.h"
#include "pages/label_viewer_control.h"
#include "pages/single_image_calibration.h"
#include "platform/ui/dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

class CKoDicomImageWrapper;

class CAdvancedImageDisplayDlg : public CDialog, public ILabelManagerOwner {
public:
    static constexpr UINT IDD = 253;
    static constexpr UINT IDC_STATUS = 1001;
    static constexpr UINT IDC_VIEWER = 1007;
    static constexpr UINT IDC_COMMANDS = 1234;
    static constexpr UINT IDC_TITLE = 1427;
    // The toolbar style's buttons, each opening a group of the command list.
    static constexpr UINT IDC_OPTIONS = 1032;
    static constexpr UINT IDC_FLIP = 1033;
    static constexpr UINT IDC_ROTATE = 1520;
    static constexpr UINT IDC_ENHANCE = 1521;
    static constexpr UINT IDC_UNDO_REDO = 1522;
    static constexpr UINT IDC_MEASURE = 1523;
    // The viewer's notifications (the first user message plus one).
    static constexpr UINT kViewerMessage = 0x401;

    enum CommandId : UINT {
        kImageOperations = 32776,  // group; also "Save / Export Image"
        kCopy = 32775,
        kCopyWithLabels = 32828,
        kExport = 32776,
        kExportWithLabels = 32831,
        kViewDicomTags = 32795,
        kFlipGroup = 32779,
        kFlipVertical = 32778,
        kFlipHorizontal = 32779,
        kRotateGroup = 32781,
        kRotate90 = 32781,
        kRotate180 = 32782,
        kRotate90CounterClockwise = 32783,
        kCustomRotate = 32960,
        kEnhancementsGroup = 32794,
        kInvert = 32794,
        kAutoBrightnessContrast = 32787,
        kEqualize = 32785,
        kNormalize = 32786,
        kSmooth = 32788,
        kSharpen = 32789,
        kEdgeEnhance = 32790,
        kFastNoiseReduction = 32791,
        kNoiseReduction = 32792,
        kDespeckle = 32989,
        kAutomaticEnhancements = 32835,
        kImageFilters = 32821,
        kLabelsGroup = 32805,
        kMeasure = 32805,
        kSaveLabelProperties = 32808,
        kCalibrationGroup = 32804,
        kCalibrate = 32804,
        kCalibrationManagement = 32812,
        kRemoveGroup = 32807,
        kRemoveSelected = 32807,
        kRemoveAll = 32806,
        kCalibrationIndicator = 32832,
        kUndo = 32772,
        kRedo = 32773,
        kOriginal = 32793,
        kUndoRedoGroup = 32824,  // toolbar style only
        // One per storage and transfer plug-in, after the image operations.
        kFirstStorageExtension = 32900,
        kLastStorageExtension = 32928,
    };

    // The image is the caller's and may be null (every image command then
    // does nothing).
    explicit CAdvancedImageDisplayDlg(CWnd* parent, CKoDicomImageWrapper* image);
    ~CAdvancedImageDisplayDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // The calibration tool's new factor: into the caller's dataset (the one
    // change that leaves the dialog), the calibrations database, the labels
    // and the viewer.
    void SetCalibrationFactor(double factor);

    // ILabelManagerOwner
    COIPImage** GetLabelImageSlot() override { return &m_workingImage; }
    CUndoRedoImgManager* GetLabelUndoManager() override { return &m_undo; }
    CLabelManagerImg* GetLabelManager() override { return m_labels.get(); }
    CWnd* GetLabelWindow() override { return &m_viewer; }
    void ApplyCalibrationFactor(double factor) override { SetCalibrationFactor(factor); }

    COIPImage* GetWorkingImage() const { return m_workingImage; }
    COIPImage* GetDisplayedImage() const { return m_displayImage; }
    CUndoRedoImgManager& GetUndoHistory() { return m_undo; }
    CLabelViewerControl& GetViewer() { return m_viewer; }
    COCTRLPGraphicButtonListCtrl& GetCommands() { return m_commands; }
    COCTRLPBitmapButton* GetToolbarButton(UINT id);
    BOOL IsToolbarStyle() const { return m_toolbarStyle; }
    CString GetTitleText() const;
    double GetCalibrationFactor() const { return m_calibration.GetScale(); }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildCommandList();
    void ShowSubListBelow(UINT buttonId, UINT group);
    void ResetImage();
    void RegenerateDisplayedImage();
    void ReplaceWorkingImage(COIPImage* image, const CString& description);
    BOOL RunOperation(UINT id);
    void RotateCustom();
    void ChooseAutomaticEnhancement();
    void Undo();
    void Redo();
    void RevertToOriginal();
    void UpdateUndoState();
    void DetermineCalibration();
    void UpdateCalibrationIndicator();
    void ManageCalibrationFactors();
    void HandToStorageExtension(UINT id);
    void CopyToClipboard(BOOL withLabels);
    void Export(BOOL withLabels);
    // A 24-bit copy of the displayed image, the labels drawn in when asked.
    std::unique_ptr<COIPImage> PrepareOutput(BOOL withLabels) const;
    LRESULT OnViewerNotify(WPARAM code);
    void ClearLabels();

    CKoDicomImageWrapper* m_image = nullptr;
    COIPImage* m_workingImage = nullptr;
    COIPImage* m_displayImage = nullptr;
    CUndoRedoImgManager m_undo;
    std::unique_ptr<CLabelManagerImg> m_labels;
    qm::pages::SingleImageCalibration m_calibration;
    COCTRLPGraphicButtonListCtrl m_commands;
    CLabelViewerControl m_viewer;
    COCTRLPColorStatic m_title;
    CStatic m_status;
    CButton m_close;
    COCTRLPBitmapButton m_toolbar[6];
    BOOL m_toolbarStyle = FALSE;
};

namespace qm::capture_dialogs {

// The host callback's display: the dialog, modal, over the image (a plug-in
// hands the wrapper it was given; anything else shows nothing).
void ShowAdvancedImageDisplay(Ko::Dicom::Dataset* image);

}  // namespace qm::capture_dialogs
