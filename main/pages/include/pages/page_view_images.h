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
//
// The page keeps the window: its controls and views, the selection, the
// layouts, the command list and its dispatch, leaving the patient. Its rooms
// do the rest: the capture session on the page (retrieved_images_capture.h),
// the commands that send images out (retrieved_images_output.h) and the
// drops on its targets (retrieved_images_drops.h).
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
#include "pages/retrieved_images_capture.h"
#include "pages/retrieved_images_drops.h"
#include "pages/retrieved_images_output.h"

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

    // "Edit Comments": the notes of the current captured image.
    void OnEditComments();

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

    // The page's rooms: the capture session on the page, the commands that
    // send the images out (print, export, save, forward), and the drops.
    CRetrievedImagesCapture& Capture() { return m_capture; }
    CRetrievedImagesOutput& Output() { return m_output; }
    CRetrievedImagesDrops& Drops() { return m_drops; }
    CQuillmossKRMDlg& GetDialog() const { return m_dialog; }
    // A stamp's full image, refreshed in the views when it was replaced.
    BOOL EnsureFullImageOf(CKoDicomImageWrapper* wrapper, COLPLayoutTile* tile);
    // A new capture shows no layout as chosen.
    void ForgetSelectedLayout() { m_selectedLayoutKey.Empty(); }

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
    void OnTimer(UINT_PTR id) override;
    int m_fullImageWaits = 0;
    // Set while the page is passed straight through after the single-image page.
    BOOL m_passThrough = FALSE;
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
    CRetrievedImagesCapture m_capture{*this};
    CRetrievedImagesOutput m_output{*this};
    CRetrievedImagesDrops m_drops{*this};
};
