// The single image Windows print dialog.
#include "print_dialogs/print_image_dlg.h"

#include "Ko/DicomDataset.h"
#include "pages/image_information_texts.h"
#include "printing/patient_printout.h"
#include "printing/print_image.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrintImageDlg::CPrintImageDlg(CWnd* parent) : CPrintDialogBase(IDD, parent, FALSE) { SetTemplateCaption("Print Image"); }

void CPrintImageDlg::CreateControls()
{
    CreateSharedControls(205, 795);
    SetWindowPos(nullptr, 0, 0, 800, 460, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CPrintImageDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleSharedControls();
    if (m_record)
        ShowImageInformationBox(&m_banner, *m_record);
    m_preview.Create(CRect(0, 0, 10, 10), this, IDC_PREVIEW, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE);
    m_preview.SetAutoFit(TRUE);
    if (m_image)
        m_preview.SetImage(m_image, nullptr, TRUE, FALSE);
    // Run again because the preview was created after the first size messages. The arguments are
    // not needed by LayOutShared, which takes only the extra height and is called with 0 here.
    OnSize(0, 0, 0);
    return TRUE;
}

void CPrintImageDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages may come before the controls exist, and the preview is created later still,
    // which is why it has a check of its own below.
    if (!m_cancel.GetSafeHwnd())
        return;
    const CRect preview = LayOutShared(0);
    if (m_preview.GetSafeHwnd())
        m_preview.MoveWindow(preview, TRUE);
}

BOOL CPrintImageDlg::PrintImage()
{
    // Emptied first, because OnOK decides by this text whether a failed print still needs a
    // message.
    OSPLastError.Empty();
    COPPPrintImage page;
    COSPStatusIndicator level("Printing image");
    CDC dc;
    if (!CreatePrinterContext(dc))
        return FALSE;
    // The whole settings object is loaded again from the configuration for each print, so changes
    // made only in memory do not reach this page.
    OPPPrintoutSettings() = OPPPrintoutSettingsFromConfiguration();
    return PrintSingleImagePage(&page, &dc, m_record, m_image, GetMessageText(), ImageAlignment(m_record));
}

void CPrintImageDlg::OnOK()
{
    // The signature choice is stored before printing, so it is kept whether or not the page comes
    // out.
    StoreSignatureChoice();
    const BOOL printed = PrintImage();
    // A page that failed after the printer opened says why; the printer
    // failure has said so already.
    if (!printed && !OSPLastError.IsEmpty())
        OSPMessageBoxWarning(OSPTranslate("Print Error"), "%s", OSPLastError.GetString());
    // The dialog closes in both cases, and the answer tells the caller whether a page was printed.
    // There is no second attempt from here, unlike a refused film in the DICOM dialogs.
    EndDialog(printed ? IDOK : IDCANCEL);
}

void CPrintImageDlg::OnCancel()
{
    // The image is taken out of the preview before the base class ends the dialog.
    m_preview.ClearImage();
    COCTRLPDialog::OnCancel();
}
