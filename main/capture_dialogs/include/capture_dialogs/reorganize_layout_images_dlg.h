// CReorganizeLayoutImagesDlg: "Reorganize Images", the images of one study
// laid out by a tooth progression, one tile per shot plus extra tiles for
// teeth no shot names. The operator corrects the layout: moving an image
// onto another tile gives it that tile's teeth, a double click on a tile's
// caption edits its teeth, a stacked tile's primary image can be chosen, an
// image can be rotated, and dropping one on the ghost picture ghosts or
// unghosts it. Every change goes into the image's own dataset and is
// recorded as a revision; the caller saves the changed images afterwards.
#pragma once

#include <cstdint>
#include <map>

#include "Ko/DicomDataset.h"
#include "controls/bitmap_window.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "controls/progression_tooth_chart.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_progression.h"
#include "platform/collections.h"
#include "platform/ui/button.h"
#include "layouts/layout.h"
#include "layouts/layout_image_tracker.h"
#include "layouts/layout_view.h"
#include "utility/teeth_selection.h"

class CKoDicomImageWrapper;

class CReorganizeLayoutImagesDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26070;
    static constexpr UINT IDC_BUTTONS = 1234;
    static constexpr UINT IDC_TITLE = 26025;
    static constexpr UINT IDC_DESCRIPTION = 26026;
    static constexpr UINT IDC_CHART = 26024;
    static constexpr UINT IDC_VIEW = 1030;
    static constexpr UINT IDC_GHOST = 1521;
    static constexpr UINT IDC_DONE = 26030;

    enum CommandId : UINT {
        kSelectNewLayout = 343,
        kRotate90 = 342,
        kDone = 26030,
        kChangesRecorded = 1555,
    };

    // The view's notifications share one message; the code is its wParam.
    static constexpr UINT kViewMessage = 3249;
    static constexpr UINT kChartMessage = 3250;
    enum ViewCode : WPARAM {
        kSelectionChanged = 1,
        kImageAreaDoubleClick = 2,
        kCaptionDoubleClick = 3,
        kChoosePrimary = 4,
        kImageMoved = 5,
        kMayDrag = 6,
        kDroppedOutside = 7,
    };

    // Below this similarity an image's teeth find no tile.
    static constexpr double kMinimumSimilarity = 0.25;

    explicit CReorganizeLayoutImagesDlg(CWnd* parent = nullptr);
    ~CReorganizeLayoutImagesDlg() override;

    // Borrowed images, appended; each starts this run without an open revision.
    void SetImages(const CArray<CKoDicomImageWrapper*>& images);
    // The images changed in the run, each once, in the order of first change.
    const CArray<CKoDicomImageWrapper*>& GetChangedImages() const { return m_changed; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Keeps the window placement and lets the images go.
    BOOL DestroyWindow() override;

    // The wrapper a tile's primary item shows, or null.
    CKoDicomImageWrapper* GetTileWrapper(const COLPLayoutTile* tile) const;
    // The caption the placing gives an image.
    CString DescribeImage(const CKoDicomImageWrapper& image) const;

    COLPLayout& GetLayout() { return m_layout; }
    COLPLayoutImageTracker& GetTracker() { return m_tracker; }
    COLPLayoutView& GetView() { return m_view; }
    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    COCTRLPToothControl_HumanProgression& GetChart() { return m_chart; }
    COCTRLPBitmap& GetGhostTarget() { return m_ghost; }
    const COSPToothProgression& GetProgression() const { return m_progression; }
    CString GetTitleText() const;
    CString GetDescriptionText() const;

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Asks for a progression until a suitable one is chosen; FALSE on cancel.
    BOOL ChooseProgression();
    // A warning for a progression the layout cannot use, or empty.
    static CString RefusalOf(const CString& path, const COSPToothProgression& progression);
    // FALSE when the operator cancelled the choice of a progression.
    BOOL BuildLayout(BOOL askFirst);
    void PlaceImages();
    LRESULT OnViewNotification(WPARAM code, LPARAM lParam);
    void OnChartEntry(int entry);
    void EditTeeth(COLPLayoutTile* tile);
    void ChoosePrimary(COLPLayoutTile* tile);
    void TakeTileTeeth(COLPLayoutTile* tile);
    void GhostOrUnghost();
    void RotateSelected();
    Ko::Dicom::Dataset& RevisionOf(const CKoDicomImageWrapper& image);
    void RecordTeethChange(CKoDicomImageWrapper& image, const tagOSPTeethSelection& previous);
    void FinishChange(CKoDicomImageWrapper& image, COLPLayoutTile* tile, const CString& caption);
    void UpdateRotateButton();
    void HighlightSelectedTileEntry();
    tagOSPTeethSelection TeethOf(const CKoDicomImageWrapper& image) const;
    CKoDicomImageWrapper* WrapperOfImage(const COIPImage* image) const;
    void Close();

    CArray<CKoDicomImageWrapper*> m_images;
    CArray<CKoDicomImageWrapper*> m_changed;
    // Each image's revision of this run, opened by its first change.
    std::map<const CKoDicomImageWrapper*, Ko::Dicom::Dataset> m_revisions;
    COSPToothProgression m_progression;
    COLPLayout m_layout;
    COLPLayoutImageTracker m_tracker;
    COSPTeethDefinition m_definition;
    tagOSPTeethSelection m_selection{};
    uint32_t m_species = 0;
    BOOL m_closing = FALSE;

    COCTRLPGraphicButtonListCtrl m_buttons;
    COCTRLPColorStatic m_title, m_description;
    COCTRLPToothControl_HumanProgression m_chart;
    COLPLayoutView m_view;
    COCTRLPBitmap m_ghost;
    CButton m_done;
};

namespace qm::capture_dialogs {

// The dialog behind capture/reorganize_layout_images_dlg.h.
INT_PTR ShowReorganizeLayoutImages(CWnd* parent, const CArray<CKoDicomImageWrapper*>& images,
                                   CArray<CKoDicomImageWrapper*>& changed);

}  // namespace qm::capture_dialogs
