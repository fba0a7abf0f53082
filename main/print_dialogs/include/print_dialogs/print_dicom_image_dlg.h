// CPrintDICOMImageDlg ("Print DICOM Image"): the image an image page shows,
// printed as one film on the chosen DICOM printer. The caller sets m_image
// (with the labels drawn in when asked) and m_record. Print closes the
// dialog: IDOK when the film printed, else IDCANCEL after the reason shown.
#pragma once

#include "imaging_ui/image_viewer_control.h"
#include "print_dialogs/print_dicom_dialog_base.h"

class CPrintDICOMImageDlg : public CPrintDicomDialogBase {
public:
    static constexpr UINT IDD = 420;
    static constexpr UINT IDC_PREVIEW = 1007;

    explicit CPrintDICOMImageDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(UINT type, int cx, int cy) override;
    // TRUE when the film printed.
    BOOL PrintDicomImage();
    // The last print was refused by the printer (not merely impossible).
    BOOL m_refused = FALSE;

    COIPImage* m_image = nullptr;
    const Ko::Dicom::Dataset* m_record = nullptr;
    COIPImageViewerControl m_preview;

protected:
    void CreateControls() override;
};
