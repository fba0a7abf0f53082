// CPageViewImage: the main dialog's page 157 "View Image". It shows the
// current image of the main dialog's open image list (the first selected
// wrapper) large in a label viewer and works on a copy of it, the working
// image: the enhancement, flip and rotation operations replace the working
// image and keep the one they replace in the undo history; Undo, Redo and
// Original step through it. The displayed image is made from the working
// image for the viewer. The other open images are thumbnails in the
// information box's Images tab; the scroll bar, the navigation buttons, the
// viewer's arrow keys and thumbnail clicks move to another image, which
// first runs the save prompt for the image being left.
//
// The page owns no image list: the list, its selection and its modified
// flags are the dialog's. The working and displayed images are the page's.
//
// Where saving, the real-time filter and the labels' calibration plug in,
// the page calls the members under "Saving, filter and calibration": the
// save prompt (SaveChanges, CommitViewerAdjustments), the displayed image
// (RefreshDisplayImage), the labels and calibration of a loaded image
// (LoadImageLabels, LookupCalibration, FillCalibrationTab) and the commands
// of those entries (OnSavingCommand). Each lives in a file of its own.
#pragma once

#include <memory>
#include <vector>

#include "annotations/label_manager.h"
#include "annotations/undo_redo.h"
#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/graphic_button_list.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "controls/multiple_window_thumbnail_control.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "controls/clickable_bitmap.h"
#include "pages/label_viewer_control.h"
#include "pages/single_image_calibration.h"
#include "pages/single_image_commands.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "layouts/layout_organizer.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class CQuillmossKRMDlg;

class CPageViewImage : public CPropertyPage, public ILabelManagerOwner {
public:
    static constexpr UINT IDD = 157;
    static constexpr UINT IDC_GO_BACK = 1027;
    static constexpr UINT IDC_COMMANDS = 1234;
    static constexpr UINT IDC_INFORMATION = 1143;
    static constexpr UINT IDC_OPTIONS = 1032;
    static constexpr UINT IDC_FLIP = 1033;
    static constexpr UINT IDC_ROTATE = 1520;
    static constexpr UINT IDC_ENHANCE = 1521;
    static constexpr UINT IDC_LABELS = 1523;
    static constexpr UINT IDC_UNDO_REDO = 1522;
    static constexpr UINT IDC_FILTER = 1665;
    static constexpr UINT IDC_SCROLL = 1564;
    static constexpr UINT IDC_CAPTION = 1565;
    static constexpr UINT IDC_HOME_TOGGLE = 1710;
    static constexpr UINT IDC_SUMMARY = 1571;
    static constexpr UINT IDC_NAV_LEFT = 1028;
    static constexpr UINT IDC_NAV_UP = 1029;
    static constexpr UINT IDC_NAV_RIGHT = 1030;
    static constexpr UINT IDC_NAV_DOWN = 1034;
    static constexpr UINT IDC_NAV_PAGE_UP = 1035;
    static constexpr UINT IDC_NAV_PAGE_DOWN = 1036;
    static constexpr UINT IDC_VIEWER = 1007;
    // Posted to the page: the thumbnail strip (0x400), the viewer (0x401),
    // the layout views (0x402).
    static constexpr UINT kThumbnailMessage = 0x400;
    static constexpr UINT kViewerMessage = 0x401;
    static constexpr UINT kLayoutViewMessage = 0x402;
    // The information box's tab of the other images.
    static constexpr int kImagesTab = 7;
    static constexpr int kCalibrationTab = 6;

    explicit CPageViewImage(CQuillmossKRMDlg& dialog);
    ~CPageViewImage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Makes the current wrapper of the open list the page's image; false
    // when its full image could not be obtained.
    bool LoadCurrentImage();
    void ArrangeControls();
    void UpdateGoBackButton();

    // ---- operations, undo and redo ----
    // Runs a direct operation, a parameter dialog or Undo, Redo, Original;
    // FALSE for other ids.
    BOOL RunImageCommand(UINT id);
    // A new working image made by an operation: the old one goes into the
    // undo history with the description (the history owns it).
    void ReplaceWorkingImage(COIPImage* image, const CString& description);
    void AdjustBrightnessContrast(int brightness, int contrast);
    void AdjustGamma(double gamma);
    // "Custom Rotate": the installed dialog chooses; the labels stay where they are.
    void RotateCustom();
    // "Automatic Enhancements": the installed dialog chooses; its name
    // describes the step in the history.
    void ChooseAutomaticEnhancement();
    void Undo();
    void Redo();
    void RevertToOriginal();
    void UpdateUndoRedoButtons();

    // ---- command list ----
    void BuildCommandList();
    void BuildUndoRedoList();
    // The sub-list a toolbar button opens, below it.
    void ShowSubListBelow(UINT buttonId, UINT subListId);
    qm::pages::SingleImageCommandContext MakeCommandContext() const;

    // ---- thumbnails and navigation ----
    void BuildThumbnails();
    void ResetThumbnailStrips();
    void UpdateImageCaption();
    void SelectCurrentThumbnail();
    // Moves to the wrapper (and frame) and loads it.
    void MoveTo(INT_PTR index, INT_PTR frame);
    void OnNavigationKey(UINT virtualKey);
    void OnScroll(UINT code, int position);
    void OnThumbnailNotify(WPARAM code, LPARAM item);
    int CountHiddenImages() const;
    // The retrieved-images page's view mode; the list modes' thumbnails stand
    // in for the layout modes when no organizer can be made.
    int GetViewMode() const;
    // A layout mode with direct selection of sub-images: one layout view per
    // series in the Series tab.
    BOOL IsSeriesLayoutView() const;
    // Tab 7 rebuilt when it holds the other kind of strip.
    void EnsureImagesTab();
    COCTRLPMultipleWindowThumbnailControl* GetSeriesStrip() const;
    std::vector<COLPLayoutView*> GetLayoutViews() const;
    CKoDicomImageWrapper* GetImageOfTile(const COLPLayoutTile* tile) const;
    // The information pop-ups: a thumbnail's (with "Allow info pop-ups on
    // image thumbnails") and a layout view tile's.
    static BOOL ThumbnailInfoText(uintptr_t context, COIPThumbnailCtrl* strip, int index, int32_t key1, int32_t key2,
                                  CString* text);
    static BOOL TileInfoText(void* data, COLPLayoutView* view, COLPLayoutTile* tile, int screenX, int screenY,
                             CString& text);
    // The layout view whose series holds the current image, -1 when none.
    int CurrentLayoutViewIndex() const;
    void BuildSeriesLayouts();
    void PlaceImagesInSeries();
    void CreateSeriesViews();
    void SelectCurrentSeries();
    void MoveToLayoutView(int index);
    void OnSeriesKey(UINT key);
    void OnLayoutViewNotify(WPARAM code, LPARAM lParam);
    COLPLayoutOrganizer* GetOrganizer() const { return m_organizer.get(); }

    // ---- saving, filter and calibration ----
    // The save prompt for the image being left; afterwards the working
    // image is gone (saved into the wrapper or deleted). Always true.
    BOOL SaveChanges(BOOL noReload, BOOL explicitSave);
    // Whether there is anything to save; the viewer's pending adjustments
    // become operations.
    BOOL CommitViewerAdjustments(BOOL explicitSave);
    // The displayed image made again from the working image, into the viewer.
    void RefreshDisplayImage();
    // The labels stored in the current image into the label manager.
    void LoadImageLabels();
    // The current image's calibration factor (1.0 when it has none).
    double LookupCalibration();
    void FillCalibrationTab();
    // The commands of saving, the real-time filter and the labels; FALSE
    // for an id they do not handle.
    BOOL OnSavingCommand(UINT id);
    // Save Image (32776 while saving is manual).
    void OnSaveImage();
    // The looked-up calibration to the labels, the viewer and the Calibration tab.
    void ShowCalibration();
    // Caption, tool-tip and picture of "Hide Labels" / "Show Labels".
    void UpdateLabelsButton();
    // The Image Filters sub-list, filled once the command list is built.
    COCTRLPGraphicButtonListCtrl* GetImageFiltersList();
    const qm::pages::SingleImageCalibration& GetCalibration() const { return m_calibration; }

    // ---- copy, print, export, hand-overs and image information ----
    // The "Image Operations" entries that take the shown image out of the
    // page (the plug-ins', applications' and templates' too); FALSE for other ids.
    BOOL OnOutputCommand(UINT id);
    // Copies of the shown image, filtered when a real-time filter applies,
    // with the labels burnt in when asked; the viewer's selection cuts them.
    void CopyToClipboard(BOOL withLabels);
    void PrintShownImage(BOOL dicom, BOOL withLabels);
    void ExportShownImage(BOOL withLabels);
    void ViewDicomTags();
    // "Create New Image From Selection": the selected portion of the shown
    // image with the labels on it becomes a new derived image of the list.
    void OnCreateImageFromSelection();
    // "Edit Image Information": the current image's data through the editor,
    // written back to its file and database entry.
    void OnEditImageInformation();

    // ILabelManagerOwner
    COIPImage** GetLabelImageSlot() override { return &m_workingImage; }
    CUndoRedoImgManager* GetLabelUndoManager() override { return &m_undo; }
    CLabelManagerImg* GetLabelManager() override { return m_labels.get(); }
    // The viewer draws the labels: invalidating the page would not repaint it.
    CWnd* GetLabelWindow() override { return &m_viewer; }
    void ApplyCalibrationFactor(double factor) override;

    CKoDicomImageWrapperList& GetImages() const;
    CKoDicomImageWrapper* GetCurrentWrapper() const { return m_wrapper; }
    COIPImage* GetWorkingImage() const { return m_workingImage; }
    COIPImage* GetDisplayedImage() const { return m_displayImage; }
    BOOL IsImageModified() const { return m_imageModified; }
    BOOL IsDatasetModified() const { return m_datasetModified; }
    void SetDatasetModified(BOOL modified) { m_datasetModified = modified; }
    BOOL AreLabelsHidden() const { return m_labelsHidden; }
    CUndoRedoImgManager& GetUndoHistory() { return m_undo; }
    CLabelViewerControl& GetViewer() { return m_viewer; }
    COCTRLPGraphicButtonListCtrl& GetCommands() { return m_commands; }
    COCTRLPMultipleWindowControl& GetInformation() { return m_information; }
    COCTRLPInformationBox& GetSummary() { return m_summary; }
    COIPThumbnailCtrl* GetThumbnailStrip() const;
    CScrollBar& GetScrollBar() { return m_scroll; }
    COCTRLPColorStatic& GetCaption() { return m_caption; }
    COCTRLPButtonWithHelp& GetGoBack() { return m_goBack; }
    COCTRLPBitmapButton* GetToolbarButton(UINT id);
    COCTRLPBitmapButton* GetNavigationButton(UINT id);
    CWnd& GetHomeToggle() { return m_homeToggle; }
    UINT GetGoBackBitmap() const { return m_goBackBitmap; }
    CString GetCaptionText() const { return m_captionText; }
    double GetCalibrationFactor() const { return m_calibrationFactor; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DeleteWorkingImages();
    void ClearLabels();
    // The answer matters only for the viewer's question whether it may copy.
    LRESULT OnViewerNotify(WPARAM code, LPARAM value);
    std::unique_ptr<COIPImage> MakeOutputImage(BOOL withLabels, BOOL to24Bit) const;
    void GoBack();
    // The wrappers the thumbnails show, by entry keys (wrapper index, frame).
    CKoDicomImageWrapper* WrapperOfKey(int32_t key) const;
    INT_PTR CurrentIndex() const;
    INT_PTR StepToNormal(INT_PTR from, int direction) const;

    CQuillmossKRMDlg& m_dialog;
    // Before the controls: the layout views in the Series tab show its layouts.
    std::unique_ptr<COLPLayoutOrganizer> m_organizer;
    COCTRLPButtonWithHelp m_goBack;
    COCTRLPGraphicButtonListCtrl m_commands;
    COCTRLPMultipleWindowControl m_information;
    COCTRLPBitmapButton m_toolbar[6];
    COCTRLPBitmapButton m_filterButton;
    CScrollBar m_scroll;
    COCTRLPColorStatic m_caption;
    CClickableBitmap m_homeToggle;
    COCTRLPInformationBox m_summary;
    COCTRLPBitmapButton m_navigation[6];
    CLabelViewerControl m_viewer;
    std::unique_ptr<CToolTipCtrl> m_toolTip;

    CKoDicomImageWrapper* m_wrapper = nullptr;
    COIPImage* m_workingImage = nullptr;
    COIPImage* m_displayImage = nullptr;
    BOOL m_datasetModified = FALSE;
    BOOL m_imageModified = FALSE;
    CUndoRedoImgManager m_undo;
    std::unique_ptr<CLabelManagerImg> m_labels;
    double m_calibrationFactor = 1.0;
    qm::pages::SingleImageCalibration m_calibration;
    BOOL m_scaleFromImage = FALSE;
    int m_hiddenCount = 0;
    BOOL m_labelsHidden = FALSE;
    BOOL m_fitOnNextResize = FALSE;
    BOOL m_controlsMade = FALSE;
    BOOL m_loading = FALSE;
    UINT m_goBackBitmap = 137;
    CString m_captionText;
};
