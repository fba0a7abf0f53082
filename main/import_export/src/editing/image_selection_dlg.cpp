#include "import_export/image_selection_dlg.h"

#include <QWidget>

#include "capture/retake_reason_dlg.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_client/fall_bin.h"
#include "pages/image_information_texts.h"
#include "platform/ui/ui_application.h"
#include "shell/validation_box_dlg.h"
#include "utility/last_error.h"
#include "utility/message_box.h"
#include "utility/translator.h"
#include "utility/window_translation.h"

namespace {

constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kReferencedSopInstanceUid = 0x00081155;
constexpr DWORD kImageGhostedEvent = 21;
constexpr DWORD kImageMadeRetakeEvent = 22;
constexpr DWORD kImageMadeStandardEvent = 23;
constexpr DWORD kImageDeletedEvent = 24;
constexpr int kStripHeight = 180;
constexpr int kMargin = 10;

BOOL IsStandardType(const Ko::Dicom::Dataset& dataset) { return HasPrimaryOrSecondaryImageType(dataset); }

// Hidden: value 2 neither PRIMARY nor SECONDARY, or marked ghosted.
BOOL IsShownGhosted(const Ko::Dicom::Dataset& dataset)
{
    return !IsStandardType(dataset) || IsImageGhosted(dataset);
}

}  // namespace

CImageSelectionDlg::CImageSelectionDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_strip(0, 2, 1, TRUE, kStripHeight - 40)
{
    SetTemplateCaption("Image Selection");
}

CImageSelectionDlg::~CImageSelectionDlg() = default;

void CImageSelectionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_information.Create("Select the image that is to be associated.", child | SS_LEFT,
                         CRect(kMargin, kMargin, 400, kMargin + 40), this, IDC_INFORMATION);
    m_strip.Create(child, CRect(kMargin, 60, 400, 60 + kStripHeight), this, IDC_STRIP);
    m_ghost.Create("Ghost", child | WS_TABSTOP, CRect(kMargin, 250, 100, 280), this, IDC_GHOST);
    m_retake.Create("Retake", child | WS_TABSTOP, CRect(110, 250, 200, 280), this, IDC_RETAKE);
    m_delete.Create("Delete", child | WS_TABSTOP, CRect(210, 250, 300, 280), this, IDC_DELETE);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 290, 90, 324), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(0, 290, 90, 324), this, IDCANCEL);
}

BOOL CImageSelectionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    if (!m_informationText.IsEmpty())
        m_information.SetWindowText(m_informationText);
    auto tip = [](CWnd& window, const char* text) {
        window.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate(text).GetString()));
    };
    if (m_operationMode) {
        tip(m_ok, "Performs the indicated operation on these images.");
        tip(m_cancel, "Cancels the current operation.");
    } else {
        tip(m_ok, "Accepts the currently selected image.");
        tip(m_cancel, "Discards the changes and returns to the previous screen.");
    }

    // One square cell per image, at most four, two for an empty list; the
    // window is as wide as those cells.
    const INT_PTR count = m_images.GetSize();
    m_columns = count == 0 ? 2 : static_cast<int>(count > 4 ? 4 : count);
    const int cell = kStripHeight;
    const int stripWidth = cell * m_columns;
    const int width = stripWidth + 2 * kMargin;
    m_information.MoveWindow(kMargin, kMargin, stripWidth, 40);
    m_strip.MoveWindow(kMargin, 60, stripWidth, cell);
    const int buttonsTop = 60 + cell + 10;
    m_ghost.MoveWindow(kMargin, buttonsTop, 80, 30);
    m_retake.MoveWindow(kMargin + 90, buttonsTop, 80, 30);
    m_delete.MoveWindow(kMargin + 180, buttonsTop, 80, 30);
    const int okTop = buttonsTop + 40;
    m_cancel.MoveWindow(width - kMargin - 90, okTop, 90, 34);
    m_ok.MoveWindow(width - kMargin - 190, okTop, 90, 34);
    SetWindowPos(nullptr, 0, 0, width, okTop + 34 + kMargin, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();

    m_strip.SetGrid(m_columns, 1);
    m_strip.SetBackgroundColor(RGB(192, 192, 192));
    m_strip.SetDefaultEntryBackgroundColor(RGB(255, 255, 255));
    m_strip.SetNotifyWindow(this);
    m_strip.SetNotifyMessage(kStripMessage);

    // The ghost and retake legends are the program's colours with white
    // text; the delete legend only where deletion can happen.
    const int policy = theConfiguration.m_imageDeletionPolicy;
    m_ghost.GetWidget()->setStyleSheet("background: rgb(128,128,128); color: white;");
    m_retake.GetWidget()->setStyleSheet("background: rgb(192,64,64); color: white;");
    const BOOL deletion = policy == 2 || (policy == 1 && m_deletionAllowed);
    m_ghost.ShowWindow(m_operationMode ? SW_HIDE : SW_SHOW);
    m_retake.ShowWindow(m_operationMode ? SW_HIDE : SW_SHOW);
    m_delete.ShowWindow(!m_operationMode && deletion ? SW_SHOW : SW_HIDE);
    FillStrip();
    return TRUE;
}

void CImageSelectionDlg::ClearStrip()
{
    m_strip.StopLoading(kStopWait);
    m_strip.RemoveAll();
}

void CImageSelectionDlg::FillStrip()
{
    // The operator's selection stays on the same image across a refill.
    const int selected = m_strip.GetSafeHwnd() ? SelectedStripIndex() : -1;
    ClearStrip();
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i) {
        CKoDicomImageWrapper* wrapper = m_images[i];
        if (!wrapper)
            continue;
        wrapper->LoadImages(nullptr);
        CStringArray lines;
        const CString anatomy = FormatImageAnatomyCaption(*wrapper);
        if (!anatomy.IsEmpty())
            lines.Add(anatomy);
        const CString taken = FormatImageDate(*wrapper);
        if (!taken.IsEmpty()) {
            CString line;
            line.Format(OSPTranslate("Taken: %s"), taken.GetString());
            lines.Add(line);
        }
        if (IsShownGhosted(*wrapper))
            lines.Add(OSPTranslate("Ghosted"));
        else if (IsImageRetaken(*wrapper))
            lines.Add(OSPTranslate("Retaken"));
        if (!GetDicomString(*wrapper, kReferencedSopInstanceUid).IsEmpty())
            lines.Add(OSPTranslate("Derived Image"));
        CString caption;
        for (INT_PTR j = 0; j < lines.GetSize(); ++j) {
            if (j > 0)
                caption += "\n";
            caption += lines[j];
        }
        m_strip.AppendImage(wrapper->GetFrameImage(0), caption, static_cast<int32_t>(i), 0, TRUE, TRUE);
    }
    if (selected >= 0 && selected < m_strip.GetEntryCount())
        m_strip.SetSelected(selected, TRUE);
    m_strip.Invalidate();
}

int CImageSelectionDlg::SelectedStripIndex() { return m_strip.GetFirstSelected(); }

void CImageSelectionDlg::MakeStandardPrimary(CKoDicomImageWrapper* wrapper)
{
    if (!IsStandardType(*wrapper))
        SetImageType(*wrapper, nullptr, "PRIMARY", nullptr, nullptr);
}

void CImageSelectionDlg::ToggleGhosted(int index)
{
    if (m_operationMode || index < 0 || index >= m_images.GetSize())
        return;
    if (!CheckPermission(theConfiguration.m_imageTypeNeedsPermission, KRM_PERM_IMAGE_TYPE_CHANGES, TRUE))
        return;
    CKoDicomImageWrapper* wrapper = m_images[index];
    m_changed = TRUE;
    const BOOL wasHidden = IsShownGhosted(*wrapper);
    MakeStandardPrimary(wrapper);
    const CString uid = GetDicomString(*wrapper, kSopInstanceUid);
    if (wasHidden) {
        theAuditTrail.RecordDatasetEvent(kImageMadeStandardEvent, *wrapper, nullptr);
        SetImageTypeTerm(*wrapper, "");
    } else {
        theAuditTrail.RecordDatasetEvent(kImageGhostedEvent, *wrapper, nullptr);
        SetImageGhosted(*wrapper);
    }
    SaveChangedImage(wrapper);
}

void CImageSelectionDlg::ToggleRetaken(int index)
{
    if (m_operationMode || index < 0 || index >= m_images.GetSize())
        return;
    if (!CheckPermission(theConfiguration.m_imageTypeNeedsPermission, KRM_PERM_IMAGE_TYPE_CHANGES, TRUE))
        return;
    CKoDicomImageWrapper* wrapper = m_images[index];
    m_changed = TRUE;
    MakeStandardPrimary(wrapper);
    if (IsImageRetaken(*wrapper)) {
        theAuditTrail.RecordDatasetEvent(kImageMadeStandardEvent, *wrapper, nullptr);
        SetImageTypeTerm(*wrapper, "");
    } else {
        theAuditTrail.RecordDatasetEvent(kImageMadeRetakeEvent, *wrapper, nullptr);
        if (theConfiguration.m_requireRetakeReasons) {
            qm::capture::CRetakeReasonDlg reason(this);
            reason.m_image = wrapper->GetFrameImage(0);
            reason.DoModal();
            SetRetakenReason(*wrapper, reason.m_reason, FALSE);
        }
        SetImageRetaken(*wrapper);
    }
    SaveChangedImage(wrapper);
}

void CImageSelectionDlg::SaveChangedImage(CKoDicomImageWrapper* wrapper)
{
    if (!wrapper->fileName.IsEmpty()) {
        if (!wrapper->Save()) {
            OSPMessageBoxWarning(OSPTranslate("Unable To Save File"),
                                 OSPTranslate("The target image file could not be saved.\n\n%s"),
                                 OSPLastError.GetString());
            return;
        }
        if (!theImageDatabase.UpdateImage(*wrapper))
            OSPMessageBoxWarning(OSPTranslate("Unable To Update Database Entry"), "%s",
                                 OSPTranslate("The corresponding database entry could not be updated.  You may be "
                                              "required to update the patient database manually before the changes "
                                              "will taken effect.")
                                     .GetString());
    }
    FillStrip();
}

void CImageSelectionDlg::DeleteImage(int index)
{
    if (m_operationMode || !m_ownerList || index < 0 || index >= m_images.GetSize())
        return;
    const int policy = theConfiguration.m_imageDeletionPolicy;
    if (policy == 0) {
        OSPMessageBoxInfo(OSPTranslate("Delete Image"), "%s",
                          OSPTranslate("Deletion of images is currently disabled.  To enable deletion of images, you "
                                       "need to enable the 'Image Deletion' options in the Preferences.")
                              .GetString());
        return;
    }
    if (!CheckPermission(theConfiguration.m_imageDeletionNeedsPermission, KRM_PERM_IMAGE_DELETION, TRUE))
        return;
    const CString question = OSPTranslate("Are you absolutely sure you want to delete this image or images?");
    if (theConfiguration.m_imageDeletionConfirmation) {
        CValidationBoxDlg validation(AfxGetMainWnd());
        validation.m_question = question;
        if (validation.DoModal() != IDOK)
            return;
    } else if (!OSPMessageBoxYesNo(OSPTranslate("Delete Image"), "%s", question.GetString())) {
        return;
    }
    CKoDicomImageWrapper* wrapper = m_images[index];
    const CString uid = GetDicomString(*wrapper, kSopInstanceUid);
    _KRMImageRecord record{};
    const BOOL inDatabase = !uid.IsEmpty() && theImageDatabase.FindImage(uid, &record);
    if (policy == 1 && inDatabase) {
        OSPMessageBoxInfo(OSPTranslate("Delete Image"),
                          OSPTranslate("Image '%s' cannot be deleted (only newly acquired images can currently be "
                                       "deleted).  To enable deletion of images, you need to enable the 'Image "
                                       "Deletion' options in the Preferences."),
                          uid.GetString());
        return;
    }
    const BOOL recycle = theConfiguration.m_imageDeletionAction == 0;
    // An image the database holds is deleted there first: when that fails
    // the image, its fall bin copy and the wrapper all stay, and nothing is
    // recorded as deleted.
    if (inDatabase && !theImageDatabase.DeleteImage(uid, recycle)) {
        OSPMessageBoxWarning(OSPTranslate("Delete Image"), "%s", OSPLastError.GetString());
        return;
    }
    RemoveFromFallbin(*wrapper, recycle, FALSE);
    theAuditTrail.RecordDatasetEvent(kImageDeletedEvent, *wrapper, nullptr);
    m_changed = TRUE;
    m_selectedIndex = 0;
    m_images.RemoveAt(index);
    ClearStrip();
    m_ownerList->Delete(wrapper);
    if (m_images.GetSize() > 0)
        FillStrip();
    else
        EndDialog(IDOK);
}

BOOL CImageSelectionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_GHOST:
            ToggleGhosted(SelectedStripIndex());
            return TRUE;
        case IDC_RETAKE:
            ToggleRetaken(SelectedStripIndex());
            return TRUE;
        case IDC_DELETE:
            DeleteImage(SelectedStripIndex());
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

LRESULT CImageSelectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A double click on a thumbnail acts as OK.
    if (message == kStripMessage) {
        if (wParam == OIP_TN_ACTIVATE && !m_operationMode)
            OnOK();
        return 0;
    }
    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}

void CImageSelectionDlg::OnOK()
{
    if (m_operationMode) {
        ClearStrip();
        EndDialog(IDOK);
        return;
    }
    const int selected = SelectedStripIndex();
    if (selected >= 0 && selected < m_images.GetSize()) {
        m_selectedIndex = selected;
        ClearStrip();
        EndDialog(IDOK);
        return;
    }
    OSPMessageBoxWarning(OSPTranslate("Image Selection"), "%s",
                         OSPTranslate("You must select an image that is to be used or click on the Cancel button.")
                             .GetString());
}

void CImageSelectionDlg::OnCancel()
{
    ClearStrip();
    EndDialog(IDCANCEL);
}
