// CPrintImagesDlg ("Print Images"): the checked images of a list printed on
// the chosen printer each on its own page, two to four a page, as a contact
// sheet or placed into a print layout (CPrintLayoutDlg). IDOK only when
// something printed; a failure keeps the dialog open.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/image_check_box.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "print_dialogs/print_dialog_base.h"

class CBackgroundImageDownloader;

class CPrintImagesDlg : public CPrintDialogBase {
public:
    static constexpr UINT IDD = 182;
    static constexpr UINT IDC_SELECT_ALL = 3;
    static constexpr UINT IDC_AUTO_POPULATE = 421;
    static constexpr UINT IDC_PRINT_LABELS = 422;
    static constexpr UINT IDC_THUMBNAILS = 1136;
    static constexpr UINT IDC_FORMAT = 1347;
    static constexpr UINT IDC_FORMAT_TITLE = 1349;
    static constexpr UINT IDC_LAYOUT = 1351;
    static constexpr UINT IDC_LAYOUT_TITLE = 1352;
    enum Format { kEachOnOwnPage = 0, kTwoPerPage, kThreePerPage, kFourPerPage, kContactSheet, kLayout };

    explicit CPrintImagesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy) override;

    void OnFormatChanged();
    void OnSelectAll();
    void FillThumbnails();
    void CopyChecksToSelection();
    BOOL PrintSelected();
    BOOL PrintEachOnOwnPage();
    BOOL PrintSeveralPerPage(unsigned long perPage);
    BOOL PrintContactSheet();
    BOOL PrintLayout();

    CKoDicomImageWrapperList* m_images = nullptr;
    CBackgroundImageDownloader* m_downloader = nullptr;

    COIPThumbnailCtrl m_thumbnails{1, 1, 4, FALSE, 128};
    COCTRLPColorStatic m_formatTitle, m_layoutTitle;
    CComboBox m_format;
    COCTRLPCheckBox m_printLabels, m_autoPopulate;
    COCTRLPComboBox m_layout;
    COCTRLPButtonWithHelp m_selectAll;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The frame keys of the checked thumbnails, in strip order.
    std::vector<uint64_t> CheckedFrameKeys();
    int CountChecked();

    CKoDicomImageWrapperFrameArray m_frames;
};
