// The multiple image Windows print dialog.
#include "print_dialogs/print_multiple_images_dlg.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_client/full_images.h"
#include "pages/image_information_texts.h"
#include "printing/patient_printout.h"
#include "printing/print_contact_sheet.h"
#include "printing/print_image.h"
#include "print_dialogs/print_layout_dlg.h"
#include "printing/print_layout_list.h"
#include "printing/print_multiple_images.h"
#include "print_dialogs/print_thumbnail_strip.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

#include "image_list_print_layout.h"

using namespace qm::printing;

namespace {

constexpr COLORREF kPrintMultipleImagesDlgLightGrey = 0xC0C0C0;

}  // namespace

CPrintImagesDlg::CPrintImagesDlg(CWnd* parent) : CPrintDialogBase(IDD, parent, TRUE) { SetTemplateCaption("Print Images"); }

void CPrintImagesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP;
    // The rectangles here are starting positions; OnSize runs the layout helpers again once the
    // controls exist.
    CreateSharedControls(205, 795);
    m_thumbnails.Create(child | WS_BORDER, CRect(5, 74, 200, 450), this, IDC_THUMBNAILS);
    m_formatTitle.Create("Multiple Print Format", child, CRect(205, 74, 795, 94), this, IDC_FORMAT_TITLE);
    m_format.Create(push | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(205, 96, 600, 296), this, IDC_FORMAT);
    m_printLabels.Create("Print images labels", push | BS_AUTOCHECKBOX, CRect(605, 96, 795, 118), this,
                         IDC_PRINT_LABELS);
    m_layoutTitle.Create("Layout Format", child, CRect(205, 124, 795, 144), this, IDC_LAYOUT_TITLE);
    m_layout.Create(push | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(205, 146, 600, 346), this, IDC_LAYOUT);
    m_autoPopulate.Create("Auto populate layout", push | BS_AUTOCHECKBOX, CRect(605, 146, 795, 168), this,
                          IDC_AUTO_POPULATE);
    m_selectAll.Create("Select All", push, CRect(5, 400, 165, 448), this, IDC_SELECT_ALL);
    SetWindowPos(nullptr, 0, 0, 800, 560, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CPrintImagesDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* title : {&m_formatTitle, &m_layoutTitle})
        StyleTitleStatic(title, FALSE, TRUE, 0);
    StyleHelpButton(&m_selectAll, 1174, kPrintMultipleImagesDlgLightGrey, OSPTranslate("Selects all of the images in the image list."),
                    FALSE, kPrintMultipleImagesDlgLightGrey);
    for (COCTRLPCheckBox* box : {&m_printLabels, &m_autoPopulate})
        StyleCheckBox(box);
    StyleSharedControls();
    ShowSelectionInformationBox(&m_banner, m_images);
    // The order is part of the logic: the position of an item is compared with kEachOnOwnPage,
    // kContactSheet and kLayout, and for the items with 2 to 4 images per page the position plus
    // one is the number of images.
    for (const char* item : {"Print each as separate image", "2 images per page", "3 images per page",
                             "4 images per page", "Contact sheet", "Layout"})
        m_format.AddString(OSPTranslate(item));

    ConfigurePrintThumbnails(m_thumbnails);
    // Fills m_frames together with the strip. CheckedFrameKeys and CopyChecksToSelection later
    // pass both to their helpers, so the two have to come from the same fill.
    FillThumbnails();
    FillLayoutComboBoxWithLastLayout(&m_layout);
    struct Remembered {
        int32_t format, perPage, autoPopulate;
    };
    const Remembered remembered = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Remembered{f.m_multipleImagePrintFormat, f.m_imagesPerPage, f.m_printAutoPopulateLayout};
    });
    m_autoPopulate.SetCheck(remembered.autoPopulate ? 1 : 0);
    m_printLabels.SetCheck(OPPPrintoutSettings().printImageLabels ? 1 : 0);
    // The stored format numbers differ from the list positions and are translated here. Format 1
    // with 3 images per page selects position 2. Format 1 with a count outside 2 to 4, or format 2
    // when there are no layouts, keeps the separate image choice.
    int index = kEachOnOwnPage;
    if (remembered.format == 1 && remembered.perPage >= 2 && remembered.perPage <= 4)
        index = remembered.perPage - 1;
    else if (remembered.format == 3)
        index = kContactSheet;
    else if (remembered.format == 2 && ThePrintLayouts().GetCount() > 0)
        index = kLayout;
    m_format.SetCurSel(index);
    // SetCurSel sends no CBN_SELCHANGE, so the layout controls have to be brought in line with the
    // restored format by hand.
    OnFormatChanged();
    OnSize(0, 0, 0);
    return TRUE;
}

void CPrintImagesDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the window is still being built. CreateControls makes this button
    // last, so its handle shows that the other controls exist too.
    if (!m_selectAll.GetSafeHwnd())
        return;
    LayOutImageListControls(*this, LayOutShared(104), ImageListControlsOf(*this));
}

// The layout controls are enabled only while the layout format is chosen; OnInitDialog and
// OnCommand both call this after the selection has changed.
void CPrintImagesDlg::OnFormatChanged() { EnableLayoutChoice(ImageListControlsOf(*this), m_format.GetCurSel() == kLayout); }

void CPrintImagesDlg::OnSelectAll()
{
    m_thumbnails.SelectAll();
    m_thumbnails.Invalidate(FALSE);
}

void CPrintImagesDlg::FillThumbnails() { FillPrintThumbnails(m_thumbnails, m_images, m_frames); }

int CPrintImagesDlg::CountChecked() { return CountCheckedThumbnails(m_thumbnails); }

std::vector<uint64_t> CPrintImagesDlg::CheckedFrameKeys() { return CheckedThumbnailFrameKeys(m_thumbnails, m_frames); }

void CPrintImagesDlg::CopyChecksToSelection() { CopyThumbnailChecksToSelection(m_thumbnails, m_frames); }

void CPrintImagesDlg::OnOK()
{
    // The dialog stays open when nothing is checked, and likewise when PrintSelected returns
    // FALSE, so the user can change the choice and try again.
    if (CountChecked() == 0) {
        OSPMessageBoxWarning(OSPTranslate("No Images Were Selected"), "%s",
                             OSPTranslate("You must select at least one image before continuing").GetString());
        return;
    }
    // This assignment replaces the whole settings object, so the label choice must follow it or it
    // would be lost. The signature is read from the configuration only after StoreSignatureChoice
    // has run.
    OPPPrintoutSettings() = OPPPrintoutSettingsFromConfiguration();
    OPPPrintoutSettings().printImageLabels = m_printLabels.GetCheck() ? TRUE : FALSE;
    StoreSignatureChoice();
    OPPPrintoutSettings().signature = theConfiguration.m_printSignature;
    if (PrintSelected())
        EndDialog(IDOK);
}

BOOL CPrintImagesDlg::PrintSelected()
{
    CopyChecksToSelection();
    BOOL replaced = FALSE;
    // Full images are fetched before any printing path is chosen, so a failure here ends the
    // attempt before a printer context is created.
    if (!GetFullImagesForStamps(m_downloader, m_images, TRUE, FALSE, TRUE, TRUE, replaced))
        return FALSE;
    const int format = m_format.GetCurSel();
    // Decided before the count is looked at, so a single checked image can still be printed in a
    // layout.
    if (format == kLayout)
        return PrintLayout();
    // One checked image gets a page of its own even if a contact sheet or several images per page
    // were chosen. With more images, position 2 in the list leads to PrintSeveralPerPage(3).
    if (CountChecked() != 1 && format > kEachOnOwnPage) {
        if (format == kContactSheet)
            return PrintContactSheet();
        return PrintSeveralPerPage(static_cast<unsigned long>(format + 1));
    }
    // A combo box without a current selection (-1) ends up here as well.
    return PrintEachOnOwnPage();
}

BOOL CPrintImagesDlg::PrintEachOnOwnPage()
{
    COPPPrintImage page;
    COSPStatusIndicator level(OSPTranslate("Printing images"));
    CDC dc;
    if (!CreatePrinterContext(dc))
        return FALSE;
    const CString message = GetMessageText();
    // The pages share one printer context and one document. The page object must not close that
    // document after its first page; the EndDoc after the loop does so once for the whole job.
    page.SetKeepDocumentOpen();
    // Every page is tried: one that fails leaves the others in the job, and
    // the failures are told at the end.
    const std::vector<uint64_t> keys = CheckedFrameKeys();
    CString failed;
    CString reason;
    int number = 0;
    for (uint64_t key : keys) {
        ++number;
        // Shows the share finished before this page: with four images the positions are 0, 0.25,
        // 0.5 and 0.75.
        level.SetPosition(static_cast<double>(number - 1) / static_cast<double>(keys.size()));
        // Cleared before each page, so that an error text found afterwards belongs to this page
        // and not to an earlier one.
        OSPLastError.Empty();
        const uint32_t alignment = ImageAlignment(m_images ? m_images->FindByFrameId(key) : nullptr);
        if (!PrintFramePage(&page, &dc, m_images, key, message, alignment)) {
            CString entry;
            // The number is the place among the checked images, counted from 1, not the place in
            // the strip. If the second and fourth checked images fail, the message lists "2, 4".
            entry.Format("%d", number);
            failed += failed.IsEmpty() ? entry : ", " + entry;
            // Only the first error text that is not empty is kept and shown for all the failed
            // pages.
            if (reason.IsEmpty())
                reason = OSPLastError;
        }
    }
    dc.EndDoc();
    if (failed.IsEmpty())
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Print Error"),
                         OSPTranslateFormat("The images %s could not be printed.  %s"), failed.GetString(),
                         reason.GetString());
    // One failed page is enough for FALSE, so OnOK leaves the dialog open although the other pages
    // have already gone to the printer.
    return FALSE;
}

BOOL CPrintImagesDlg::PrintSeveralPerPage(unsigned long perPage)
{
    COPPPrintMultipleImages page;
    COSPStatusIndicator level(OSPTranslate("Printing images"));
    CDC dc;
    if (!CreatePrinterContext(dc))
        return FALSE;
    if (!SetUpMultipleImagePage(&page, &dc, m_images, GetMessageText()))
        return FALSE;
    page.SetImagesPerPage(perPage);
    // Entries are only collected here; the single Print call below spreads them over pages,
    // perPage at a time.
    for (uint64_t key : CheckedFrameKeys())
        AddMultipleImageEntry(&page, m_images, key);
    return page.Print(&dc, kDocumentName);
}

BOOL CPrintImagesDlg::PrintContactSheet()
{
    COPPPrintContactSheet page;
    COSPStatusIndicator level(OSPTranslate("Printing images"));
    CDC dc;
    if (!CreatePrinterContext(dc))
        return FALSE;
    // Follows the same steps as PrintSeveralPerPage, but no number of images per page is set.
    if (!SetUpContactSheetPage(&page, &dc, m_images, GetMessageText()))
        return FALSE;
    for (uint64_t key : CheckedFrameKeys())
        AddContactSheetEntry(&page, m_images, key);
    return page.Print(&dc, kDocumentName);
}

BOOL CPrintImagesDlg::PrintLayout()
{
    CPrintLayoutDlg layoutDialog(this);
    if (m_layout.GetCurSel() < 0)
        return FALSE;
    CDC dc;
    // The context is created before the layout dialog opens, so a printer that cannot be used is
    // noticed before the user arranges images. The same context prints the page at the end.
    if (!CreatePrinterContext(dc))
        return FALSE;
    const CString name = m_layout.GetSelectedText();
    const int32_t autoPopulate = m_autoPopulate.GetCheck() ? 1 : 0;
    // The name and the auto populate choice are stored before the layout is looked up and the
    // dialog shown, so they are remembered even if the user then cancels.
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        if (!name.IsEmpty())
            f.m_printLayouts.Add(name);
        f.m_printAutoPopulateLayout = autoPopulate;
    });
    const COPPPrintImageLayout* chosen = ThePrintLayouts().GetSelectedLayout(&m_layout);
    if (!chosen) {
        OSPMessageBoxWarning(OSPTranslate("Layout Print Error"), "%s",
                             OSPTranslate("A valid layout was not selected.  Please select a valid layout before "
                                          "continuing.")
                                 .GetString());
        return FALSE;
    }
    CopyChecksToSelection();
    // The dialog works on its own copy, so images placed in its tiles do not end up in the shared
    // layout that chosen points to. The copy is also what gets printed after OK.
    layoutDialog.m_layout.CopyFrom(*chosen);
    layoutDialog.m_images = m_images;
    layoutDialog.m_autoPopulate = autoPopulate;
    layoutDialog.m_printLabels = m_printLabels.GetCheck() ? TRUE : FALSE;
    if (layoutDialog.DoModal() != IDOK)
        return FALSE;
    return PrintLayoutPage(&layoutDialog.m_layout, &dc, m_images, GetMessageText());
}

BOOL CPrintImagesDlg::DestroyWindow()
{
    // Must come before the base call, which destroys the thumbnail window along with the dialog.
    ReleasePrintThumbnails(m_thumbnails, m_images);
    return CPrintDialogBase::DestroyWindow();
}

BOOL CPrintImagesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // By the time CBN_SELCHANGE arrives the combo box already holds the new selection, so
    // OnFormatChanged can read it with GetCurSel.
    if (id == IDC_FORMAT && code == CBN_SELCHANGE) {
        OnFormatChanged();
        return TRUE;
    }
    if (id == IDC_SELECT_ALL && code == BN_CLICKED) {
        OnSelectAll();
        return TRUE;
    }
    return CPrintDialogBase::OnCommand(wParam, lParam);
}
