/*
 * Shows the images of m_images as thumbnails and lets the operator choose one, mark it as ghosted
 * or retaken, or delete it. The button handlers change the image at once, and FillStrip then
 * rebuilds the strip so that the captions match. The choice is returned in m_selectedIndex, while
 * m_changed records that an image was altered or deleted. With m_operationMode set, the dialog
 * only asks for a confirmation: the editing buttons are hidden and OK needs no selection. The
 * strip is emptied before the dialog closes or a wrapper is deleted.
 */
#include "import_export/image_selection_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "databases/permissions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "pages/image_information_texts.h"
#include "pages/image_standing.h"
#include "pages/image_standing_changes.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr uint32_t kReferencedSopInstanceUid = 0x00081155;
constexpr int kStripHeight = 180;
constexpr int kImageSelectionDlgMargin = 10;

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
                         CRect(kImageSelectionDlgMargin, kImageSelectionDlgMargin, 400, kImageSelectionDlgMargin + 40), this, IDC_INFORMATION);
    m_strip.Create(child, CRect(kImageSelectionDlgMargin, 60, 400, 60 + kStripHeight), this, IDC_STRIP);
    m_ghost.Create("Ghost", child | WS_TABSTOP, CRect(kImageSelectionDlgMargin, 250, 100, 280), this, IDC_GHOST);
    m_retake.Create("Retake", child | WS_TABSTOP, CRect(110, 250, 200, 280), this, IDC_RETAKE);
    m_delete.Create("Delete", child | WS_TABSTOP, CRect(210, 250, 300, 280), this, IDC_DELETE);
    // OK and Cancel share one placeholder rectangle here; OnInitDialog moves them apart once the
    // window width is known.
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 290, 90, 324), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(0, 290, 90, 324), this, IDCANCEL);
}

BOOL CImageSelectionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // An empty m_informationText keeps the default sentence from CreateControls. The caller's own
    // text is set after the window has been translated.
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
    // Three images give three cells of 180, a strip 540 wide and a window 560 wide. Six images
    // still get four cells, so 720 and 740.
    const int width = stripWidth + 2 * kImageSelectionDlgMargin;
    m_information.MoveWindow(kImageSelectionDlgMargin, kImageSelectionDlgMargin, stripWidth, 40);
    m_strip.MoveWindow(kImageSelectionDlgMargin, 60, stripWidth, cell);
    // With the fixed cell height the small buttons start at 60 + 180 + 10 = 250 and OK and Cancel
    // at 290, which makes the window 334 high.
    const int buttonsTop = 60 + cell + 10;
    m_ghost.MoveWindow(kImageSelectionDlgMargin, buttonsTop, 80, 30);
    m_retake.MoveWindow(kImageSelectionDlgMargin + 90, buttonsTop, 80, 30);
    m_delete.MoveWindow(kImageSelectionDlgMargin + 180, buttonsTop, 80, 30);
    const int okTop = buttonsTop + 40;
    m_cancel.MoveWindow(width - kImageSelectionDlgMargin - 90, okTop, 90, 34);
    m_ok.MoveWindow(width - kImageSelectionDlgMargin - 190, okTop, 90, 34);
    SetWindowPos(nullptr, 0, 0, width, okTop + 34 + kImageSelectionDlgMargin, SWP_NOMOVE | SWP_NOZORDER);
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
    // Policy 2 offers deletion without a further condition, policy 1 only if m_deletionAllowed is
    // set, and other values not at all. This governs just the button's visibility; DeleteImage
    // makes its own check through MayDeleteImages.
    const BOOL deletion = policy == 2 || (policy == 1 && m_deletionAllowed);
    m_ghost.ShowWindow(m_operationMode ? SW_HIDE : SW_SHOW);
    m_retake.ShowWindow(m_operationMode ? SW_HIDE : SW_SHOW);
    m_delete.ShowWindow(!m_operationMode && deletion ? SW_SHOW : SW_HIDE);
    FillStrip();
    return TRUE;
}

void CImageSelectionDlg::ClearStrip()
{
    // Loading is stopped before the entries go, so that it does not work on entries being removed.
    m_strip.StopLoading(kStopWait);
    m_strip.RemoveAll();
}

void CImageSelectionDlg::FillStrip()
{
    // The operator's selection stays on the same image across a refill.
    const int selected = m_strip.GetSafeHwnd() ? SelectedStripIndex() : -1;
    // Has to follow the reading of the selection, which is lost when the strip is emptied.
    ClearStrip();
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i) {
        CKoDicomImageWrapper* wrapper = m_images[i];
        if (!wrapper)
            continue;
        // Loads the pictures first, so that GetFrameImage(0) below has one to give to the strip.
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
        // Ghosted takes precedence: an image that is both ghosted and retaken shows only the first
        // legend.
        if (IsGhostedImage(*wrapper))
            lines.Add(OSPTranslate("Ghosted"));
        else if (IsImageRetaken(*wrapper))
            lines.Add(OSPTranslate("Retaken"));
        if (!GetDicomString(*wrapper, kReferencedSopInstanceUid).IsEmpty())
            lines.Add(OSPTranslate("Derived Image"));
        // Joins the lines with a break between them and none at the end. An image without anatomy
        // or date that is neither marked nor derived gets an empty caption.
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

// Common path of the ghost and retake buttons. The image is changed, written back and only then
// shown again, so the new captions reflect the new standing.
void CImageSelectionDlg::ToggleStanding(int index, ImageStanding standing)
{
    // With nothing selected the index can be negative, and the click is then ignored without a
    // message.
    if (m_operationMode || index < 0 || index >= m_images.GetSize())
        return;
    if (!CheckPermission(theConfiguration.m_imageTypeNeedsPermission, KRM_PERM_IMAGE_TYPE_CHANGES, TRUE))
        return;
    CKoDicomImageWrapper* wrapper = m_images[index];
    m_changed = TRUE;
    qm::pages::ToggleImageStanding(*wrapper, standing, this);
    qm::pages::WriteBackChangedImage(*wrapper);
    FillStrip();
}

void CImageSelectionDlg::ToggleGhosted(int index) { ToggleStanding(index, ImageStanding::Ghosted); }

void CImageSelectionDlg::ToggleRetaken(int index) { ToggleStanding(index, ImageStanding::Retaken); }

// Removes the image from storage first and from the lists afterwards, so a refusal or a failed
// deletion leaves the dialog as it was. Without m_ownerList nothing can be deleted, as that list
// is the one that disposes of the wrapper.
void CImageSelectionDlg::DeleteImage(int index)
{
    if (m_operationMode || !m_ownerList || index < 0 || index >= m_images.GetSize())
        return;
    if (!qm::pages::MayDeleteImages(TRUE) || !qm::pages::ConfirmImageDeletion(AfxGetMainWnd()))
        return;
    CKoDicomImageWrapper* wrapper = m_images[index];
    if (!qm::pages::DeleteImageEverywhere(*wrapper))
        return;
    m_changed = TRUE;
    // Positions after the removed image shift down by one, so an index stored earlier would no
    // longer fit.
    m_selectedIndex = 0;
    m_images.RemoveAt(index);
    // The order matters: m_images and the strip must let go of the wrapper before the owner list
    // deletes it.
    ClearStrip();
    m_ownerList->Delete(wrapper);
    // When the last image is gone the dialog closes as OK with an empty m_images, so a caller has
    // to check the list before using m_selectedIndex.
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
    // OK and Cancel are not handled above; the base class routes them to OnOK and OnCancel.
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

LRESULT CImageSelectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A double click on a thumbnail acts as OK.
    if (message == kStripMessage) {
        if (wParam == OIP_TN_ACTIVATE && !m_operationMode)
            OnOK();
        // The strip's other notices end here too and do not reach the base class.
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
    // Read before ClearStrip, since an emptied strip has no selection. Without a valid selection
    // the warning appears and the dialog stays open.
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

// Gives up only the choice. Standing changes and deletions took effect when they were made, and
// m_changed stays set for them.
void CImageSelectionDlg::OnCancel()
{
    ClearStrip();
    EndDialog(IDCANCEL);
}
