// CPrintDICOMImagesDlg ("Print Dicom Images"): the checked images of a list
// printed on the chosen DICOM printer, each on its own film, or placed into a
// print layout (CPrintLayoutDlg) rendered as one film. IDOK only after a
// successful print; a failure keeps the dialog open.
#pragma once

#include "controls/image_check_box.h"
#include "controls/object_combo_box.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/combo_box.h"
#include "print_dialogs/print_dicom_dialog_base.h"

class CBackgroundImageDownloader;

class CPrintDICOMImagesDlg : public CPrintDicomDialogBase {
public:
    static constexpr UINT IDD = 13065;
    static constexpr UINT IDC_SELECT_ALL = 3;
    static constexpr UINT IDC_AUTO_POPULATE = 421;
    static constexpr UINT IDC_PRINT_LABELS = 422;
    static constexpr UINT IDC_THUMBNAILS = 1136;
    static constexpr UINT IDC_FORMAT = 1347;
    static constexpr UINT IDC_FORMAT_TITLE = 1349;
    static constexpr UINT IDC_LAYOUT = 1351;
    static constexpr UINT IDC_LAYOUT_TITLE = 1352;
    enum Format { kEachSeparately = 0, kLayout };

    explicit CPrintDICOMImagesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy) override;

    void OnFormatChanged();
    void OnSelectAll();
    void FillThumbnails();
    void CopyChecksToSelection();
    BOOL PrintDicomSelected();
    BOOL PrintDicomEachSeparately();
    BOOL PrintDicomLayout();

    CKoDicomImageWrapperList* m_images = nullptr;
    CBackgroundImageDownloader* m_downloader = nullptr;

    COCTRLPCheckBox m_autoPopulate, m_printLabels;
    COCTRLPButtonWithHelp m_selectAll;
    COCTRLPColorStatic m_layoutTitle;
    COCTRLPComboBox m_layout;
    CComboBox m_format;
    COCTRLPColorStatic m_formatTitle;
    COIPThumbnailCtrl m_thumbnails{1, 1, 4, FALSE, 128};

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CKoDicomImageWrapperFrameArray m_frames;
};
