// The single-image page's commands that take the shown image out of the
// page without changing it: the copies to the clipboard, the Windows and
// DICOM prints, the export, the hand-overs to the plug-ins, applications and
// document templates, and the DICOM tags. The "with labels" variants hand on
// a copy with every label burnt in, which is deleted afterwards.
#include "annotations/labelled_copy.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_wrapper.h"
#include "import_export_interface/export_images.h"
#include "pages/dicom_information_dlg.h"
#include "pages/document_template_commands.h"
#include "pages/hand_over_commands.h"
#include "pages/image_clipboard_copy.h"
#include "pages/single_image_page.h"
#include "pages/viewer_group.h"
#include "platform/ui/cursor.h"
#include "printing_interface/print_images_dlg.h"

using namespace qm::pages;

namespace {

// Sends each output command to a method that checks the image and the permission, makes a labelled
// copy if asked, and hands the result on. The plain variants of print and export use the page's
// displayed image directly, while copying to the clipboard makes a new image in both variants.
// Copy and export are recorded in the audit trail before the work is done, printing only after its
// dialog returns IDOK.
constexpr DWORD kAuditExportImage = 5;
constexpr DWORD kAuditPrintImage = 19;
constexpr DWORD kAuditPrintDicomImage = 20;

// Covers both the export and the copy to the clipboard. Callers test it last, so permission is
// checked only when there is an image to hand out.
BOOL MayExport() { return CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE); }
BOOL MayPrint() { return CheckPermission(theConfiguration.m_imagePrintNeedsPermission, KRM_PERM_PRINT_IMAGES, FALSE); }

}  // namespace

// The fixed ids are tried first, then the hand-overs, then the document templates, which need a
// wrapper. FALSE means that none of them took the id.
BOOL CPageViewImage::OnOutputCommand(UINT id)
{
    switch (id) {
    case kSingleCopy: CopyToClipboard(FALSE); return TRUE;
    case kSingleCopyWithLabels: CopyToClipboard(TRUE); return TRUE;
    case kSingleWindowsPrint: PrintShownImage(FALSE, FALSE); return TRUE;
    case kSingleWindowsPrintWithLabels: PrintShownImage(FALSE, TRUE); return TRUE;
    case kSingleDicomPrint: PrintShownImage(TRUE, FALSE); return TRUE;
    case kSingleDicomPrintWithLabels: PrintShownImage(TRUE, TRUE); return TRUE;
    case kSingleExport: ExportShownImage(FALSE); return TRUE;
    case kSingleExportWithLabels: ExportShownImage(TRUE); return TRUE;
    case kSingleViewDicomTags: ViewDicomTags(); return TRUE;
    default: break;
    }
    if (RunSingleImageHandOver(id, m_commands.GetSubList(kSingleImageOperations), m_wrapper))
        return TRUE;
    return m_wrapper && RunDocumentTemplateCommand(id, m_commands, nullptr, m_wrapper);
}

// Starts from the displayed image, and the caller owns the result. The label manager is only lent
// for the call; null stands for a copy without labels.
std::unique_ptr<COIPImage> CPageViewImage::MakeOutputImage(BOOL withLabels, BOOL to24Bit) const
{
    return qm::annotations::MakeLabelledCopy(m_displayImage, withLabels ? m_labels.get() : nullptr, to24Bit);
}

void CPageViewImage::CopyToClipboard(BOOL withLabels)
{
    if (!m_workingImage || !m_displayImage || !MayExport())
        return;
    RecordClipboardCopy(m_wrapper, withLabels ? "Copy image with labels to clipboard" : "Copy image to clipboard");
    const CRect selection = m_viewer.GetSelection();
    CWaitCursor wait;
    // The clipboard copy is asked for in 24 bits with or without labels. The selection goes along
    // with the whole image rather than being cut out here.
    CopyImageToClipboard(MakeOutputImage(withLabels, TRUE), selection, m_wrapper);
}

void CPageViewImage::PrintShownImage(BOOL dicom, BOOL withLabels)
{
    if (!m_displayImage || (withLabels && !m_workingImage) || !MayPrint())
        return;
    std::unique_ptr<COIPImage> labelled;
    COIPImage* image = m_displayImage;
    if (withLabels) {
        CWaitCursor wait;
        labelled = MakeOutputImage(TRUE, FALSE);
        if (!labelled)
            return;
        // This pointer only borrows from the labelled copy, which is declared outside the block so
        // that it outlives the print dialog and is deleted when the method returns.
        image = labelled.get();
    }
    IPrintImagesDialogs& dialogs = GetPrintImagesDialogs();
    const INT_PTR result =
        dicom ? dialogs.PrintDICOMImage(this, image, m_wrapper) : dialogs.PrintImage(this, image, m_wrapper);
    // As on the retrieved-images page, only what was printed is recorded.
    if (result == IDOK) {
        // Without a wrapper the event is still recorded, with an empty dataset in place of the
        // image's own.
        const Ko::Dicom::Dataset none(nullptr);
        theAuditTrail.RecordDatasetEvent(dicom ? kAuditPrintDicomImage : kAuditPrintImage,
                                         m_wrapper ? static_cast<const Ko::Dicom::Dataset&>(*m_wrapper) : none,
                                         "Print image(s)");
    }
}

void CPageViewImage::ExportShownImage(BOOL withLabels)
{
    if (!m_displayImage || !MayExport())
        return;
    // Nothing is recorded when the export is not installed, though ExportImage is still called
    // below.
    if (IsImageExportInstalled()) {
        const Ko::Dicom::Dataset none(nullptr);
        theAuditTrail.RecordDatasetEvent(kAuditExportImage,
                                         m_wrapper ? static_cast<const Ko::Dicom::Dataset&>(*m_wrapper) : none,
                                         withLabels ? "Export image with labels" : "Export image");
    }
    std::unique_ptr<COIPImage> labelled;
    const COIPImage* image = m_displayImage;
    if (withLabels) {
        labelled = MakeOutputImage(TRUE, TRUE);
        // When the labelled copy cannot be made the command ends here, rather than exporting the
        // image without its labels.
        if (!labelled)
            return;
        image = labelled.get();
    }
    ExportImage(image, m_wrapper, m_viewer.GetSelection());
}

void CPageViewImage::ViewDicomTags()
{
    if (!m_wrapper)
        return;
    CWaitCursor wait;
    CDICOMInformationDlg dialog(this);
    dialog.dataset = *m_wrapper;
    dialog.DoModal();
}
