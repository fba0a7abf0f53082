// CPrintImageDlg ("Print Image"): the image an image page shows, printed once
// on one page of the chosen printer with the signature and the message. The
// caller sets m_image (with the labels drawn in when asked) and m_record.
// IDOK only when the page printed; after a failure "Print Error" names the
// reason and the dialog ends with IDCANCEL.
#pragma once

#include "imaging_ui/image_viewer_control.h"
#include "print_dialogs/print_dialog_base.h"

namespace Ko::Dicom {
class Dataset;
}

class CPrintImageDlg : public CPrintDialogBase {
public:
    static constexpr UINT IDD = 161;
    static constexpr UINT IDC_PREVIEW = 1007;

    explicit CPrintImageDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(UINT type, int cx, int cy) override;
    // TRUE when the page printed.
    BOOL PrintImage();

    COIPImage* m_image = nullptr;
    const Ko::Dicom::Dataset* m_record = nullptr;
    COIPImageViewerControl m_preview;

protected:
    void CreateControls() override;
};
