// The multiple image DICOM print dialog.
#include "print_dialogs/print_dicom_images_dlg.h"

#include <algorithm>
#include <memory>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/calibrations_database.h"
#include "dicom_client/full_images.h"
#include "imaging/image.h"
#include "pages/dicom_information_dlg.h"
#include "pages/image_information_texts.h"
#include "printing/patient_printout.h"
#include "print_dialogs/print_layout_dlg.h"
#include "printing/print_layout_list.h"
#include "print_dialogs/print_thumbnail_strip.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

#include "image_list_print_layout.h"

using namespace qm::printing;

namespace {

constexpr COLORREF kPrintDicomImagesDlgLightGrey = 0xC0C0C0;
// The stored default multiple print format that means a layout.
constexpr int32_t kLayoutPrintFormat = 2;
// RenderToImage's drawing flags for a film: 8-bit grey at 150 dots per inch.
constexpr UINT kFilmRendering = 1;

}  // namespace

CPrintDICOMImagesDlg::CPrintDICOMImagesDlg(CWnd* parent) : CPrintDicomDialogBase(IDD, parent)
{
    SetTemplateCaption("Print Dicom Images");
}

void CPrintDICOMImagesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP;
    // Uses the same bounds as the single image dialog. The rows for format and layout overlap the
    // printer rows at first, until OnSize moves the printer rows down.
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
    SetWindowPos(nullptr, 0, 0, 800, 620, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CPrintDICOMImagesDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleSharedControls();
    for (COCTRLPColorStatic* title : {&m_formatTitle, &m_layoutTitle})
        StyleTitleStatic(title, FALSE, TRUE, 0);
    StyleHelpButton(&m_selectAll, 1174, kPrintDicomImagesDlgLightGrey, OSPTranslate("Selects all of the images in the image list."),
                    FALSE, kPrintDicomImagesDlgLightGrey);
    ShowSelectionInformationBox(&m_banner, m_images);
    for (COCTRLPCheckBox* box : {&m_printLabels, &m_autoPopulate})
        StyleCheckBox(box);
    ConfigurePrintThumbnails(m_thumbnails);
    FillThumbnails();
    FillDicomPrinters();
    OnPrinterChanged();
    // The order of these rows must match kEachSeparately and kLayout, which are used as row
    // indexes when the choice is set and read.
    for (const char* item : {"Print each as separate image", "Layout"})
        m_format.AddString(OSPTranslate(item));
    FillLayoutComboBoxWithLastLayout(&m_layout);
    // Both values are taken in one Read call, so they come from the same state of the
    // configuration.
    struct Remembered {
        int32_t format, autoPopulate;
    };
    const Remembered remembered = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Remembered{f.m_multipleImagePrintFormat, f.m_printAutoPopulateLayout};
    });
    m_autoPopulate.SetCheck(remembered.autoPopulate ? 1 : 0);
    m_printLabels.SetCheck(OPPPrintoutSettings().printImageLabels ? 1 : 0);
    // The remembered layout format is restored only while at least one layout is defined. With a
    // stored format of 2 and an empty layout list the dialog opens on separate images.
    const bool layout = remembered.format == kLayoutPrintFormat && ThePrintLayouts().GetCount() > 0;
    m_format.SetCurSel(layout ? kLayout : kEachSeparately);
    // Setting the row from code does not pass through OnCommand, so the layout controls are
    // enabled or disabled by hand to match it.
    OnFormatChanged();
    CRect window;
    GetWindowRect(&window);
    SetMinimumSize(window.Size());
    OnSize(0, 0, 0);
    return TRUE;
}

void CPrintDICOMImagesDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Select All is the last control that CreateControls makes, so its window shows that both the
    // shared and the own controls are there to be placed.
    if (!m_selectAll.GetSafeHwnd())
        return;
    // The 104 pixels keep the printer rows below the format and layout rows. The rectangle that
    // LayOutShared returns is the column at the left, below the banner and above the buttons.
    LayOutImageListControls(*this, LayOutShared(104), ImageListControlsOf(*this));
}

// The layout choice is usable only while the format row is the layout one. Call this after each
// change of that row, whether by the operator or from code.
void CPrintDICOMImagesDlg::OnFormatChanged() { EnableLayoutChoice(ImageListControlsOf(*this), m_format.GetCurSel() == kLayout); }

void CPrintDICOMImagesDlg::OnSelectAll()
{
    m_thumbnails.SelectAll();
    m_thumbnails.Invalidate(FALSE);
}

void CPrintDICOMImagesDlg::FillThumbnails() { FillPrintThumbnails(m_thumbnails, m_images, m_frames); }

void CPrintDICOMImagesDlg::CopyChecksToSelection() { CopyThumbnailChecksToSelection(m_thumbnails, m_frames); }

// Closes the dialog only after a successful print. Each failure leaves it open with the checks and
// settings in place, unlike the single image dialog, which also closes when no film was printed or
// refused.
void CPrintDICOMImagesDlg::OnOK()
{
    if (CountCheckedThumbnails(m_thumbnails) == 0) {
        OSPMessageBoxWarning(OSPTranslate("No Images Were Selected"), "%s",
                             OSPTranslate("You must select at least one image before continuing").GetString());
        return;
    }
    // Stored in the shared printout settings before printing starts, so the choice is kept even
    // when the print fails. OnInitDialog reads it back from there.
    OPPPrintoutSettings().printImageLabels = m_printLabels.GetCheck() ? TRUE : FALSE;
    if (PrintDicomSelected())
        EndDialog(IDOK);
}

// The common start of both formats: the checks are copied from the strip, then the full images are
// fetched, and only then is anything printed. A failed fetch ends the attempt before a printer is
// asked for.
BOOL CPrintDICOMImagesDlg::PrintDicomSelected()
{
    CopyChecksToSelection();
    BOOL replaced = FALSE;
    if (!GetFullImagesForStamps(m_downloader, m_images, TRUE, TRUE, TRUE, TRUE, replaced))
        return FALSE;
    return m_format.GetCurSel() == kLayout ? PrintDicomLayout() : PrintDicomEachSeparately();
}

// Sends one film for each checked thumbnail, in strip order. It returns FALSE when the operator
// stops or when any film was refused, even if later ones printed; OnOK then keeps the dialog open.
BOOL CPrintDICOMImagesDlg::PrintDicomEachSeparately()
{
    // Shown as it is, as the strip's caption.
    COSPStatusIndicator level("Printing images");
    if (WarnWithoutPrinter())
        return FALSE;
    const int count = m_thumbnails.GetEntryCount();
    // The last checked thumbnail with a frame: its failure asks nothing.
    int last = -1;
    // Found in a pass of its own, because the print loop must know whether more images follow
    // before it asks. With thumbnails 0, 2 and 4 checked and no frame for 4, last is 2.
    for (int i = 0; i < count; ++i)
        if (m_thumbnails.IsSelected(i) && ThumbnailFrame(m_thumbnails, i, m_frames))
            last = i;
    BOOL refused = FALSE;
    for (int i = 0; i < count; ++i) {
        // Progress counts all thumbnails, checked or not: with four of them it shows 0, 0.25, 0.5
        // and 0.75. An empty strip does not reach the division.
        level.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        const _KoDicomImageWrapperImageConGlob* frame = ThumbnailFrame(m_thumbnails, i, m_frames);
        if (!m_thumbnails.IsSelected(i) || !frame)
            continue;
        // The frame knows its pixels, but the print dataset also needs the record it belongs to. A
        // frame whose record is not found, is null or is empty is passed over.
        CKoDicomImageWrapper* wrapper = m_images ? m_images->FindByFrame(frame->frame) : nullptr;
        if (!wrapper || !*wrapper || wrapper->GetCount() == 0)
            continue;
        // Emptied for each image, so that a message does not quote the failure of an earlier one.
        OSPLastError.Empty();
        const Ko::Dicom::Dataset image =
            BuildCalibratedPrintDataset(theCalibrationsDatabase, frame->frame->image, *wrapper);
        const int result = PrintDatasetFilm(image);
        if (result == 0 || result == 1)
            continue;
        // The dialog stays open after a refused film, so that the setting
        // the printer refused can be changed and the film printed again.
        refused = TRUE;
        if (i == last) {
            OSPMessageBoxWarning(OSPTranslate("DICOM Print"),
                                 OSPTranslateFormat("The last image could not be printed.  %s"),
                                 OSPLastError.GetString());
            continue;
        }
        // The question is itself a format string: its %s is filled with OSPLastError by the
        // message box. The translated second sentence becomes part of that format, so it must not
        // contain a percent sign of its own.
        const CString question =
            OSPTranslateFormat("The image could not be printed.  %s") + "\n\n" +
            OSPTranslate("Did you want to continue with the rest of the images?");
        if (!OSPMessageBoxYesNo(OSPTranslate("DICOM Print"), question.GetString(), OSPLastError.GetString()))
            return FALSE;
    }
    return !refused;
}

// Lets the operator fill the chosen layout, renders it into one image and sends that as a single
// film. FALSE at any step, including Cancel in the layout dialog, leaves this dialog open.
BOOL CPrintDICOMImagesDlg::PrintDicomLayout()
{
    if (m_layout.GetCurSel() < 0)
        return FALSE;
    if (WarnWithoutPrinter())
        return FALSE;
    const COPPPrintImageLayout* chosen = ThePrintLayouts().GetSelectedLayout(&m_layout);
    if (!chosen) {
        OSPMessageBoxWarning(OSPTranslate("Layout Print Error"), "%s",
                             OSPTranslate("A valid layout was not selected.  Please select a valid layout before "
                                          "continuing.")
                                 .GetString());
        return FALSE;
    }
    const CString name = m_layout.GetSelectedText();
    const int32_t autoPopulate = m_autoPopulate.GetCheck() ? 1 : 0;
    // The controls are read before this call, so the change itself only writes fields. The choice
    // is stored before the layout dialog opens and therefore survives a Cancel there.
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        if (!name.IsEmpty())
            f.m_printLayouts.Add(name);
        f.m_printAutoPopulateLayout = autoPopulate;
    });
    CopyChecksToSelection();
    CPrintLayoutDlg layoutDialog(this);
    // The layout dialog works on its own copy, so the images and texts placed there do not end up
    // in the stored layout.
    layoutDialog.m_layout.CopyFrom(*chosen);
    layoutDialog.m_images = m_images;
    layoutDialog.m_autoPopulate = autoPopulate;
    layoutDialog.m_printLabels = m_printLabels.GetCheck() ? TRUE : FALSE;
    if (layoutDialog.DoModal() != IDOK)
        return FALSE;
    const std::array<int32_t, 2> size = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return f.m_dicomPrintRenderSize;
    });
    // A film smaller than this is not worth the printer's time.
    const bool usable = size[0] >= 1000 && size[1] >= 1000;
    OSPLastError.Empty();
    // Both sides must reach 1000 for the configured size to count; otherwise both are replaced.
    // 1000 by 1000 is used as it is, while 3000 by 900 becomes 2500 by 2500 and not 3000 by 2500.
    // The smart pointer frees the image on each return below.
    std::unique_ptr<COIPImage> film(
        layoutDialog.m_layout.RenderToImage(usable ? size[0] : 2500, usable ? size[1] : 2500, kFilmRendering));
    if (!film) {
        OSPMessageBoxWarning(OSPTranslate("Print DICOM Layout"),
                             OSPTranslateFormat("The layout image could not be generated for the DICOM printer. %s"),
                             OSPLastError.GetString());
        return FALSE;
    }
    // Passes the working printer, so changes made in Setup Printer apply to a layout film as they
    // do to separate images.
    if (!PrintLayoutImageToDicomPrinter(film.get(), m_images, &m_workingPrinter)) {
        OSPMessageBoxWarning(OSPTranslate("Print DICOM Layout"), "%s",
                             OSPTranslate("The image could not be printed to the selected DICOM printer.").GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL CPrintDICOMImagesDlg::DestroyWindow()
{
    // The strip is released while its window still exists; after the base call the child windows
    // are gone.
    ReleasePrintThumbnails(m_thumbnails, m_images);
    return CPrintDicomDialogBase::DestroyWindow();
}

BOOL CPrintDICOMImagesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_FORMAT && code == CBN_SELCHANGE) {
        OnFormatChanged();
        return TRUE;
    }
    if (id == IDC_SELECT_ALL && code == BN_CLICKED) {
        OnSelectAll();
        return TRUE;
    }
    // The base class handles the printer row and Setup Printer, so they work here without cases of
    // their own.
    return CPrintDicomDialogBase::OnCommand(wParam, lParam);
}
