// CPageViewImages: the main dialog's page 156 "Retrieved Images". It shows
// every image of the main dialog's open image list as a collection, a
// thumbnail list or, when a layout organizer and view can be made, as series
// and mixed-modality study layouts; the selected flag of each wrapper is the
// one truth for what is selected, and the counters, the header, the
// information box and the command states follow it. The page owns no image
// data: the list, its selection and its modified flags are the dialog's.
//
// The page's source is the main dialog's viewing mode: viewing means the
// images were retrieved, otherwise they are being captured.
#pragma once

#include <memory>

#include "controls/color_static.h"
#include "controls/graphic_button_list.h"
#include "controls/image_check_box.h"
#include "controls/image_collection.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "controls/button_with_help.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "controls/clickable_bitmap.h"
#include "pages/retrieved_images_commands.h"
#include "platform/ole_date_time.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "layouts/layout_organizer.h"
#include "capture/capture_script.h"
#include "shell/capture_messages_box.h"
#include "utility_ui/window_timer.h"

class CBackgroundImageDownloader;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class CQuillmossKRMDlg;
class CFloatingProgressionDlg;
namespace qm::capture {
class CIXDLLObject;
}

class CPageViewImages : public CPropertyPage {
public:
    static constexpr UINT IDD = 156;
    static constexpr UINT IDC_THUMBNAILS = 1136;
    static constexpr UINT IDC_LAYOUT_STRIP = 1137;
    static constexpr UINT IDC_COLLECTION = 1139;
    static constexpr UINT IDC_INFORMATION = 1143;
    static constexpr UINT IDC_COMMANDS = 1234;
    static constexpr UINT IDC_LAYOUT_VIEW = 1486;
    static constexpr UINT IDC_GHOST_TARGET = 1521;
    static constexpr UINT IDC_RETAKE_TARGET = 1523;
    static constexpr UINT IDC_DELETE_TARGET = 1524;
    static constexpr UINT IDC_HEADER = 1571;
    static constexpr UINT IDC_SHOW_GHOSTED = 1583;
    static constexpr UINT IDC_LEAVE = 1027;
    static constexpr UINT IDC_HOME_BACK = 1710;
    // The views' posted notifications; the first parameter is the event code.
    static constexpr UINT kThumbnailMessage = 0x400;
    static constexpr UINT kCollectionMessage = 0x401;
    static constexpr UINT kLayoutViewMessage = 0x402;
    static constexpr UINT kLayoutStripMessage = 0x403;
    // The floating progression window's shot: adult and deciduous masks.
    static constexpr UINT kSelectByTeethMessage = 0x552;
    // The automatic capture of a patient handed over for capture starts this
    // long after the page shows.
    static constexpr UINT kAutoCaptureDelay = 100;

    explicit CPageViewImages(CQuillmossKRMDlg& dialog);
    ~CPageViewImages() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The selection model.
    CKoDicomImageWrapper* GetCurrentImage();
    int GetSelectedCount();
    int CollectSelectedImages(CArray<CKoDicomImageWrapper*>& images, BOOL allWhenNone);

    void SuspendViews();
    void ResumeViews();
    void ClearViews();
    void UpdateViewVisibility();
    void UpdateInformationBox();
    void UpdateTypeCounters();
    void UpdateLeaveButton();
    void UpdateCommandStates();
    void UpdateHeader();
    void BuildCommandList();

    void RebuildImageViews(BOOL clearSelection);
    // After a wrapper's dataset was replaced; tile is the tile showing it or null.
    void RefreshLayoutImages(CKoDicomImageWrapper* wrapper, COLPLayoutTile* tile);
    void BuildSeriesLayouts(BOOL clear);
    void BuildStudyLayouts();
    void ShowLayouts();
    CKoDicomImageWrapper* GetImageOfTile(const COLPLayoutTile* tile);
    CKoDicomImageWrapper* SelectImageOfTile(const COLPLayoutTile* tile, BOOL clearOthers);
    void SelectImagesByTeeth(uint64_t adultMask, uint64_t deciduousMask);
    // The floating progression window after its switch: made, placed and
    // filled from the open images while the switch is on, destroyed when off.
    void UpdateProgressionWindow();
    // The window's selection cleared and its species group that of the first image.
    void RefreshFloatingProgression();
    CFloatingProgressionDlg* GetProgressionWindow() const { return m_progression.get(); }
    // "Thumbnails": the rows and columns of the thumbnail views, chosen in
    // the grid size dialog; the views are rebuilt with that grid.
    void ChooseThumbnailGrid();
    // The drop targets' tip for the window asked about; empty: no tip.
    CString DropTargetToolTip(HWND window);
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    // The first selected image on the single-image page (page 157).
    void OpenSelectedImage();
    // Frame 0 of the image full screen on the page's monitor.
    void ShowImageFullScreen(CKoDicomImageWrapper* wrapper);
    // The loaded capture extension one of the image's embedded files is
    // named after (the first found); FALSE when none is.
    static BOOL FindCaptureExtensionOfImage(const CKoDicomImageWrapper* wrapper,
                                            qm::capture::CIXDLLObject*& extension);
    // A CT volume shown by the capture extension the CT settings name.
    void ViewCTVolumeViaExtension(CKoDicomImageWrapper* wrapper);
    // The extension works on the dataset (forced: even without an embedded
    // file of its own); a change is written to the image's stored file
    // after the operator agrees.
    void ProcessEmbeddedFilesAndSave(CKoDicomImageWrapper* wrapper, qm::capture::CIXDLLObject* extension,
                                     BOOL force);

    // The drop targets' operations, on the dragged image with the selected
    // ones; deletion may go without a dragged image.
    void ToggleGhosted(CKoDicomImageWrapper* dragged);
    void ToggleRetaken(CKoDicomImageWrapper* dragged);
    void DeleteImages(CKoDicomImageWrapper* dragged);
    // The selected images plus the dragged one when it is not among them;
    // several are confirmed in the image selection dialog. FALSE: none, or
    // the operator did not go on.
    BOOL ConfirmOperationOnSelection(CKoDicomImageWrapper* dragged, const char* title,
                                     CArray<CKoDicomImageWrapper*>& images);
    // An image of a view dropped on a window: the drop targets' operations,
    // else the image desktop. FALSE when a stamp's full image could not be had.
    BOOL RouteDrop(CKoDicomImageWrapper* wrapper, HWND target);
    // A layout strip entry (a series or study key) dropped on a window.
    void DropSeries(const CString& key, HWND target);

    // The print dialogs, the export engine, the images as one picture and a
    // DICOMDIR folder, each over the selected images (all when none is).
    void OnPrintImages(BOOL dicom);
    void OnExportImages();
    void OnExportAsSingleImage();
    void OnExportDicomDir();
    // "Image Enhancements": the current image alone, opened.
    void OnImageEnhancements();
    // "View DICOM Tags": the current image's dataset.
    void OnViewDicomTags();
    void OnEditImage();
    void OnReorganizeLayoutImages();

    // The stored view mode, or 1 for a layout mode while no organizer can be made.
    int GetViewMode() const;
    // The control that shows the images in a view mode.
    CWnd* ViewOfMode(int mode);
    // A view-mode command: nothing when the mode is shown already.
    void SetViewMode(int mode);
    BOOL IsRetrievedSource() const;
    BOOL AnyImageNotStored() const;
    BOOL HasLayouts() const { return m_organizer && m_layoutView; }

    // Stores every new and modified image of the open list (queued for the
    // capture's storage servers); TRUE when nothing was left unsaved by an error.
    BOOL SaveImages();
    // Save & Stay: saves, then shows the images as retrieved ones.
    void OnSaveAndStay();
    // Queues the selected images (all of them after Yes when none is
    // selected) for the named storage server, or for every storage server
    // whose routing accepts each; the number of images handled, 0 when
    // nothing was done.
    int QueueSelectedForForwarding(const char* serverName);
    void OnAddToBeForwarded(const char* serverName);
    void OnForwardNow();
    // "Edit Comments": the notes of the current captured image.
    void OnEditComments();
    BOOL WereImagesForwarded() const { return m_forwarded; }

    CKoDicomImageWrapperList& GetImages() const;
    // The main dialog's, fed from the open stamps on activation.
    CBackgroundImageDownloader& GetBackgroundDownloader() const;

    // Held around every call of the page that obtains full images
    // (GetFullImage*, ReplaceStampsOfSeries): those wait for downloads while
    // dispatching messages, so a "Go Back" click or a posted pass-through
    // could otherwise free the wrappers the waiting call still uses. While
    // one is held, leaving the patient and leaving the page do nothing, the
    // views' selection changes are deferred until the last one ends, and
    // their other notifications are dropped, so that nothing deletes or
    // replaces a wrapper the waiting call holds.
    class FullImageWait {
    public:
        explicit FullImageWait(CPageViewImages& page) : m_page(page) { ++m_page.m_fullImageWaits; }
        ~FullImageWait() { m_page.EndFullImageWait(); }
        FullImageWait(const FullImageWait&) = delete;
        FullImageWait& operator=(const FullImageWait&) = delete;

    private:
        CPageViewImages& m_page;
    };
    BOOL IsWaitingForFullImages() const { return m_fullImageWaits > 0; }

    // Capture. A run goes into a new series or study of the open patient
    // (new), continues the selected series (into series), starts a
    // continuous series from the selected intraoral image (continuous), or
    // is one step of a capture script (script: the steps run one after the
    // other until one stops).
    enum CaptureKind : int { kCaptureNew = 0, kCaptureIntoSeries = 1, kCaptureContinuous = 2, kCaptureScript = 3 };
    void CaptureImages(int kind);
    BOOL CheckContinuousSeriesSource(CKoDicomImageWrapper* image, BOOL showMessages);
    CKoDicomImageWrapper* GetSeriesToCaptureInto(BOOL showMessages, const char* caption);
    BOOL CheckCaptureIntoSeries();
    // The current-study context for a run of the kind, with the two flags
    // that say whether the images get the context's study and series dates;
    // FALSE when the run may not go on (after a message or a refused check).
    BOOL PrepareCaptureContext(int kind, CKoDicomImageWrapper* seriesImage, BOOL& stampStudyDate,
                               BOOL& stampSeriesDate);
    // The capture commands: a remembered script runs step by step, else a new capture.
    void OnCaptureNew();
    void OnCaptureScript();
    BOOL WereImagesCaptured() const { return m_captured; }
    // When the visit of the patient handed over for capture began on this
    // page (an OLE date); 0 for retrieved images. Returning from the
    // single-image page continues the visit and keeps it.
    DATE GetCaptureStartTime() const { return m_captureStartTime; }
    const COSPTimer& GetAutoCaptureTimer() const { return m_autoCapture; }
    int GetCaptureScriptStep() const { return m_scriptStep; }
    // The capture the activation armed does not start.
    void CancelAutomaticCapture();
    // The open patient's capture messages, shown as a capture visit starts.
    CCaptureMessagesBox& GetCaptureMessages() { return m_captureMessages; }

    // What the tests look at.
    COIPThumbnailCtrl& GetThumbnails() { return m_thumbnails; }
    COIPThumbnailCtrl& GetLayoutStrip() { return m_layoutStrip; }
    COCTRLPImageCollection& GetCollection() { return m_collection; }
    COCTRLPGraphicButtonListCtrl& GetCommands() { return m_commands; }
    COCTRLPMultipleWindowControl& GetInformation() { return m_information; }
    COCTRLPInformationBox& GetHeader() { return m_header; }
    COCTRLPColorStatic& GetGhostTarget() { return m_ghostTarget; }
    COCTRLPColorStatic& GetRetakeTarget() { return m_retakeTarget; }
    CWnd& GetDeleteTarget() { return m_deleteTarget; }
    COCTRLPButtonWithHelp& GetLeaveButton() { return m_leave; }
    COCTRLPCheckBox& GetShowGhostedBox() { return m_showGhosted; }
    COLPLayoutView* GetLayoutView() { return m_layoutView.get(); }
    COLPLayoutOrganizer* GetOrganizer() { return m_organizer.get(); }
    const CString& GetSelectedLayoutKey() const { return m_selectedLayoutKey; }
    UINT GetLeaveBitmap() const { return m_leaveBitmap; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EndFullImageWait();
    // The full images of the selected stamps (all when none is selected).
    BOOL GetFullImagesOfSelection();
    // A stamp's full image, refreshed in the views when it was replaced.
    BOOL EnsureFullImageOf(CKoDicomImageWrapper* wrapper, COLPLayoutTile* tile);
    void ToggleStanding(CKoDicomImageWrapper* dragged, BOOL retake);
    void RegisterDropTargets();
    void OnLayoutKey(UINT key);
    void ChoosePrimaryImage(COLPLayoutTile* tile);
    // An intraoral image moved into a tile takes the tile's teeth after a question.
    void ChangeTeethToTile(COLPLayoutTile* tile);
    void LayoutControls();
    void AddWrapperImages(INT_PTR index, BOOL severalPatients, BOOL& failed);
    void PlaceInOrganizer(CKoDicomImageWrapper* wrapper, CArray<COIPImage*>& images, const CString& caption,
                          const tagOSPTeethSelection& teeth, BOOL normal, BOOL alwaysSeries);
    LRESULT OnThumbnailEvent(WPARAM code, LPARAM lParam);
    LRESULT OnCollectionEvent(WPARAM code, LPARAM lParam);
    LRESULT OnLayoutViewEvent(WPARAM code, LPARAM lParam);
    void OnLayoutStripEvent(WPARAM code, LPARAM lParam);
    void SyncSelectionFromThumbnails();
    void SyncSelectionFromCollection();
    void SyncSelectionFromLayouts();
    void SelectionChanged();
    void Leave();
    BOOL IsSaveFirst() const;
    // One run of CaptureImages; TRUE when it went through to the images.
    BOOL RunCapture(int kind);
    void OnTimer(UINT_PTR id) override;
    int m_fullImageWaits = 0;
    BOOL m_forwarded = FALSE;
    BOOL m_captured = FALSE;
    DATE m_captureStartTime = 0;
    // Set while the page is passed straight through after the single-image page.
    BOOL m_passThrough = FALSE;
    COSPTimer m_autoCapture;
    CCaptureMessagesBox m_captureMessages;
    // The automatic capture's run is under way (the timer fired).
    BOOL m_autoCaptureRunning = FALSE;
    qm::capture::CCaptureScript m_script;
    qm::capture::CCaptureScript* m_rememberedScript = nullptr;
    int m_scriptStep = 0;
    qm::pages::RetrievedImagesCommandContext m_commandContext;
    CKoDicomImageWrapper* WrapperOfKey(int32_t key) const;

    CQuillmossKRMDlg& m_dialog;
    CClickableBitmap m_deleteTarget;
    COCTRLPCheckBox m_showGhosted;
    COCTRLPColorStatic m_ghostTarget;
    COCTRLPColorStatic m_retakeTarget;
    COCTRLPMultipleWindowControl m_information;
    COCTRLPImageCollection m_collection;
    COCTRLPGraphicButtonListCtrl m_commands;
    COIPThumbnailCtrl m_thumbnails;
    COCTRLPInformationBox m_header;
    COCTRLPButtonWithHelp m_leave;
    CClickableBitmap m_homeBack;
    std::unique_ptr<COLPLayoutView> m_layoutView;
    COIPThumbnailCtrl m_layoutStrip;
    std::unique_ptr<COLPLayoutOrganizer> m_organizer;
    CString m_selectedLayoutKey;
    UINT m_leaveBitmap = 137;
    // Selection changes of the views that arrived while waiting, by message.
    BOOL m_deferredThumbnails = FALSE;
    BOOL m_deferredCollection = FALSE;
    BOOL m_layoutBusy = FALSE;
    BOOL m_deferredLayout = FALSE;
    WPARAM m_deferredLayoutCode = 0;
    LPARAM m_deferredLayoutItem = 0;
    BOOL m_controlsMade = FALSE;
    std::unique_ptr<CFloatingProgressionDlg> m_progression;
    CToolTipCtrl m_toolTip;
    // The tip text handed out, valid after the request.
    char m_toolTipText[1024] = {};
};
