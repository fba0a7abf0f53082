// CImageSelectionDlg: a row of image thumbnails. In its picking mode the
// operator chooses one (the primary image of a layout tile) and may change
// the selected image on the spot: toggle ghosted, toggle retaken, delete.
// In its operation mode it only confirms that an operation applies to all
// the listed images. `m_changed` tells the caller to refresh instead of
// using the selection.
//
// The three per-image actions are the legend buttons under the strip and act
// on the thumbnail selected in it.
#pragma once

#include "controls/dialog_base.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "pages/image_standing_changes.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

class CImageSelectionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 307;
    static constexpr UINT IDC_INFORMATION = 1160;
    static constexpr UINT IDC_STRIP = 1136;
    static constexpr UINT IDC_GHOST = 1521;
    static constexpr UINT IDC_RETAKE = 1523;
    static constexpr UINT IDC_DELETE = 1524;
    static constexpr UINT kStripMessage = WM_USER + 1;
    static constexpr int kStopWait = 5000;

    explicit CImageSelectionDlg(CWnd* parent = nullptr);
    ~CImageSelectionDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Borrowed images, in order.
    CArray<CKoDicomImageWrapper*> m_images;
    CString m_informationText;
    BOOL m_operationMode = FALSE;
    BOOL m_deletionAllowed = FALSE;
    // A deleted image is also removed from it (and deleted); deletion needs it.
    CKoDicomImageWrapperList* m_ownerList = nullptr;
    int32_t m_selectedIndex = 0;
    BOOL m_changed = FALSE;

    int GetColumns() const { return m_columns; }
    COIPThumbnailCtrl& GetStrip() { return m_strip; }
    CButton& GetGhostButton() { return m_ghost; }
    CButton& GetRetakeButton() { return m_retake; }
    CButton& GetDeleteButton() { return m_delete; }
    CStatic& GetInformation() { return m_information; }

    // The per-image actions on the image at the index.
    void ToggleGhosted(int index);
    void ToggleRetaken(int index);
    void DeleteImage(int index);

protected:
    void CreateControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillStrip();
    void ClearStrip();
    void ToggleStanding(int index, ImageStanding standing);
    int SelectedStripIndex();

    int m_columns = 2;
    CStatic m_information;
    COIPThumbnailCtrl m_strip;
    CButton m_ghost, m_retake, m_delete;
    CButton m_ok, m_cancel;
};
