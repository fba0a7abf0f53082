// The single image DICOM print dialog.
#include "print_dialogs/print_dicom_image_dlg.h"

#include "databases/calibrations_database.h"
#include "pages/image_information_texts.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrintDICOMImageDlg::CPrintDICOMImageDlg(CWnd* parent) : CPrintDicomDialogBase(IDD, parent)
{
    SetTemplateCaption("Print DICOM Image");
}

void CPrintDICOMImageDlg::CreateControls()
{
    // The shared controls start at 205, which leaves the left quarter of the 800 wide window to
    // the preview.
    CreateSharedControls(205, 795);
    SetWindowPos(nullptr, 0, 0, 800, 520, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CPrintDICOMImageDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleSharedControls();
    if (m_record)
        ShowImageInformationBox(&m_banner, *m_record);
    // The size of 10 by 10 is a placeholder; the OnSize call at the end of this method gives the
    // preview its real place.
    m_preview.Create(CRect(0, 0, 10, 10), this, IDC_PREVIEW, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE);
    m_preview.SetAutoFit(TRUE);
    if (m_image)
        m_preview.SetImage(m_image, nullptr, TRUE, FALSE);
    FillDicomPrinters();
    // FillDicomPrinters only sets the row, so the selection has to be taken over by hand here.
    OnPrinterChanged();
    CRect window;
    GetWindowRect(&window);
    // The size at opening becomes the smallest one, because the fixed button sizes need that room.
    SetMinimumSize(window.Size());
    // The preview did not exist when earlier size messages came, so the layout is run once more.
    // The zeros do no harm to it, as LayOutShared reads the client rectangle itself.
    OnSize(0, 0, 0);
    return TRUE;
}

void CPrintDICOMImageDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // A size message can arrive before CreateControls has run. Cancel is the last shared control
    // created, so its window shows that the others exist.
    if (!m_cancel.GetSafeHwnd())
        return;
    const CRect preview = LayOutShared(0);
    if (m_preview.GetSafeHwnd())
        m_preview.MoveWindow(preview, TRUE);
}

BOOL CPrintDICOMImageDlg::PrintDicomImage()
{
    m_refused = FALSE;
    if (WarnWithoutPrinter())
        return FALSE;
    // Emptied first so that the warning below can quote only what this print left behind.
    OSPLastError.Empty();
    const Ko::Dicom::Dataset image =
        m_record ? BuildCalibratedPrintDataset(theCalibrationsDatabase, m_image, *m_record) : Ko::Dicom::Dataset(nullptr);
    const int result = PrintDatasetFilm(image);
    // Separates the two ways to fail: 0 means that no film was printed but none was refused
    // either, while a result such as 3 is a refusal. OnOK closes the dialog for the first and
    // keeps it open for the second.
    m_refused = result != 0 && result != 1;
    if (result == 0)
        return FALSE;
    if (result != 1) {
        OSPMessageBoxWarning(OSPTranslate("DICOM Print"), OSPTranslateFormat("The image could not be printed.  %s"),
                             OSPLastError.GetString());
        return FALSE;
    }
    return TRUE;
}

void CPrintDICOMImageDlg::OnOK()
{
    // A film that did not print is not answered as printed (the page would
    // record a print that never happened); one the printer refused keeps
    // the dialog open, so that the refused setting can be changed.
    if (PrintDicomImage())
        EndDialog(IDOK);
    else if (!m_refused)
        EndDialog(IDCANCEL);
}

void CPrintDICOMImageDlg::OnCancel()
{
    // The preview lets go of the image before the base class closes the dialog.
    m_preview.ClearImage();
    COCTRLPDialog::OnCancel();
}
