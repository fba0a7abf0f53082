/*
 * Shows the export options, fills them from theConfiguration and writes them back in OnOK, where
 * the export code reads them. OnInitDialog fills the lists first and then applies the rules that
 * depend on their selections; afterwards OnCommand calls the same rule methods as the user changes
 * a control. The size box and the reduction factor follow each other, and m_updating marks the
 * dialog's own writes so that one does not set off the other. previewImage, realTimeFilterOffered
 * and the other inputs must be set before the dialog opens, as OnInitDialog reads them.
 */
#include "import_export/export_images_dlg.h"

#include <cmath>
#include <cstdlib>

#include <QWidget>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "imaging/image.h"
#include "platform/ui/system_metrics.h"
#include "utility/byte_size_text.h"
#include "utility_ui/folder_picker.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// Two entries may share a code, since the code and not the spelling is stored. Of these
// FillFormats selects the first, so a choice of TIFF Image comes back as TIF Image.
struct FormatEntry {
    const char* name;
    const char* pattern;
    int32_t code;
};
constexpr FormatEntry kFormats[] = {{"JPG Image", "*.jpg", 0},  {"JPEG Image", "*.jpeg", 0},
                                    {"TIF Image", "*.tif", 1},  {"TIFF Image", "*.tiff", 1},
                                    {"BMP Image", "*.bmp", 2},  {"DICOM Image DIC", "*.dic", 3},
                                    {"DICOM Image DCM", "*.dcm", 4}};

struct NamedValue {
    const char* name;
    int32_t value;
};
// The numbers are saved in m_exportCompression and handed to SetImage and ChangeImageCompression,
// so rows may be reordered but not renumbered.
constexpr NamedValue kCompressions[] = {{"No Compression", 0},
                                        {"JPEG Compression", 3},
                                        {"RLE Compression", 1},
                                        {"JPEG2000 Lossless Compression", 6}};
// Each value is one bit, because FillKinds and OnOK keep the ticked rows in a single mask:
// Standard plus Retaken is 1 + 4 = 5. A new kind needs a bit of its own.
constexpr NamedValue kKinds[] = {{"Standard Images", 1},
                                 {"Ghosted Images", 2},
                                 {"Retaken Images", 4},
                                 {"Original Images That Have Been Derived", 8}};

struct TwoLineEntry {
    const char* name;
    const char* description;
    int32_t value;
};
// The values are the kinds that ChooseBase tells apart and that ApplyBaseRule uses to pick the
// sample text.
constexpr TwoLineEntry kBaseKinds[] = {
    {"Specified Filename Base",
     "Exports the image(s) to an auto sequencing set of files that start with the specified base filename.", 0},
    {"Patient Name Filename Base",
     "Exports the image(s) to an auto sequencing set of files that start with the patient's name (last_first).", 1},
    {"Patient Name And ID Filename Base",
     "Exports the image(s) to an auto sequencing set of files that start with the patient's name and the last four "
     "digits of their ID number (last_first_NNNN).",
     2}};
// A nonzero value makes BuildExportFileName step past files already on disk as well.
constexpr TwoLineEntry kActions[] = {
    {"Overwrite Existing Images",
     "Exports the image(s) to an auto sequencing set of files that start with the specified target filename.  If "
     "another set of files exist with the same base filename, they are overwritten with the new images.",
     0},
    {"Append Images To The Sequence",
     "Exports the image(s) to an auto sequencing set of files that start with the specified target filename.  If "
     "another set of files exist with the same base filename, they are NOT overwritten; the new filenames' sequence "
     "numbers are adjusted automatically.",
     1}};

CString Trimmed(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}

// The fallback covers a list with no selection, where GetCurSel gives a negative index that must
// not reach GetItemData.
int32_t SelectedData(CComboBox& list, int32_t fallback)
{
    const int index = list.GetCurSel();
    return index < 0 ? fallback : static_cast<int32_t>(list.GetItemData(index));
}

int32_t SelectedData(COCTRLP2StringComboBox& list, int32_t fallback)
{
    return list.GetCurSel() < 0 ? fallback : static_cast<int32_t>(list.GetItemData64(list.GetCurSel()));
}

// The size field's two numbers, both at least 10.
bool ParseBox(CEdit& edit, int32_t& width, int32_t& height)
{
    CString text;
    edit.GetWindowText(text);
    // Callers use the two numbers only after a true result, so 8 x 200 counts as no size at all.
    return OSPParseSize(text, width, height) && width >= 10 && height >= 10;
}

}  // namespace

CExportImagesDlg::CExportImagesDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Export Images");
}

// The numbers given to Add are row, column, row span and column span in a grid of three columns.
// Rows 8 to 17 must stay below the button row, because ApplyAdvancedLayout cuts the window off
// just under the m_advanced button. A control added there also belongs in that method's list.
void CExportImagesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD check = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    const DWORD list = child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_header.Create("Export Image", child, r, this, IDC_HEADER);
    layout.Add(&m_header, 0, 0, 1, 3);
    m_targetLabel.Create("Target Directory:", child, r, this, IDC_TARGET_LABEL);
    m_target.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_TARGET);
    m_browse.Create("...", child | WS_TABSTOP, r, this, IDC_BROWSE);
    layout.Add(&m_targetLabel, 1, 0);
    layout.Add(&m_target, 1, 1);
    layout.Add(&m_browse, 1, 2);
    m_formatLabel.Create("Image File Format:", child, r, this, IDC_FORMAT_LABEL);
    m_format.Create(list, r, this, IDC_FORMAT);
    layout.Add(&m_formatLabel, 2, 0);
    layout.Add(&m_format, 2, 1, 1, 2);
    m_compressionLabel.Create("Compresson:", child, r, this, IDC_COMPRESSION_LABEL);
    m_compression.Create(list, r, this, IDC_COMPRESSION);
    layout.Add(&m_compressionLabel, 3, 0);
    layout.Add(&m_compression, 3, 1, 1, 2);
    m_dicomNote.Create("", child, r, this, IDC_DICOM_NOTE);
    layout.Add(&m_dicomNote, 4, 0, 1, 3);
    m_baseKindLabel.Create("Filename Base Specification:", child, r, this, IDC_BASE_KIND_LABEL);
    m_baseKind.Create(list, r, this, IDC_BASE_KIND);
    layout.Add(&m_baseKindLabel, 5, 0);
    layout.Add(&m_baseKind, 5, 1, 1, 2);
    m_baseLabel.Create("Filename Base:", child, r, this, IDC_BASE_LABEL);
    m_base.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_BASE);
    layout.Add(&m_baseLabel, 6, 0);
    layout.Add(&m_base, 6, 1, 1, 2);
    m_advanced.Create("Hide Advanced Options", child | WS_TABSTOP, r, this, IDC_ADVANCED);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(7, {&m_advanced, &m_ok, &m_cancel});
    // Everything below the button row is the advanced part.
    m_actionLabel.Create("Overwrite Or Append Action:", child, r, this, IDC_ACTION_LABEL);
    m_action.Create(list, r, this, IDC_ACTION);
    layout.Add(&m_actionLabel, 8, 0);
    layout.Add(&m_action, 8, 1, 1, 2);
    m_xml.Create("Export XML image information files", check, r, this, IDC_XML);
    layout.Add(&m_xml, 9, 0, 1, 3);
    m_section.Create("Export the selected section of the image", check, r, this, IDC_SECTION);
    layout.Add(&m_section, 10, 0, 1, 3);
    m_split.Create("Split multi-frame CT images into single-frame files", check, r, this, IDC_SPLIT);
    layout.Add(&m_split, 11, 0, 1, 3);
    m_realTime.Create("Export the image with any Real-Time Filters that are applied", check, r, this, IDC_REAL_TIME);
    layout.Add(&m_realTime, 12, 0, 1, 3);
    m_resize.Create("Resize the images to fit in the following dimensions", check, r, this, IDC_RESIZE);
    layout.Add(&m_resize, 13, 0, 1, 3);
    m_size.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_SIZE);
    layout.Add(&m_size, 14, 0);
    m_reductionLabel.Create("reduction factor:", child, r, this, IDC_REDUCTION_LABEL);
    // CBS_DROPDOWN, unlike the style of the other lists, lets the user type a percentage, which is
    // why OnCommand handles CBN_EDITCHANGE as well as CBN_SELCHANGE.
    m_reduction.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, r, this, IDC_REDUCTION);
    layout.Add(&m_reductionLabel, 14, 1);
    layout.Add(&m_reduction, 14, 2);
    m_sizeInfo.Create("", child, r, this, IDC_SIZE_INFO);
    layout.Add(&m_sizeInfo, 15, 0, 1, 3);
    m_kindsLabel.Create("Allow export of:", child, r, this, IDC_KINDS_LABEL);
    m_kinds.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, r, this,
                   IDC_KINDS);
    layout.Add(&m_kindsLabel, 16, 0);
    layout.Add(&m_kinds, 16, 1, 1, 2);
    m_note.Create("Note: Mutliple images will automatically be exported as a sequence.  The target filenames will "
                  "automatically be appended with a sequence number.",
                  child, r, this, IDC_NOTE);
    layout.Add(&m_note, 17, 0, 1, 3);
    layout.SetColumnStretch(1, 1);
}

// Without a preview, percentages are taken of 800 x 600, so 50 % gives 400 x 300.
DWORD CExportImagesDlg::PreviewWidth() const { return previewImage ? previewImage->GetWidth() : 800; }
DWORD CExportImagesDlg::PreviewHeight() const { return previewImage ? previewImage->GetHeight() : 600; }

void CExportImagesDlg::FillFormats()
{
    const int32_t stored = theConfiguration.m_exportFileFormat;
    int chosen = -1;
    for (const FormatEntry& entry : kFormats) {
        // When these rows are left out, a stored DICOM code finds no match and the selection falls
        // to row 0, JPG Image.
        if ((entry.code == 3 || entry.code == 4) && !dicomFormatsOffered)
            continue;
        const int index = m_format.AddString(OSPTranslate(entry.name));
        m_format.SetItemData(index, static_cast<DWORD_PTR>(entry.code));
        if (chosen < 0 && entry.code == stored)
            chosen = index;
    }
    m_format.SetCurSel(chosen < 0 ? 0 : chosen);
}

void CExportImagesDlg::FillCompressions()
{
    const int32_t stored = theConfiguration.m_exportCompression;
    for (const NamedValue& entry : kCompressions) {
        const int index = m_compression.AddString(OSPTranslate(entry.name));
        m_compression.SetItemData(index, static_cast<DWORD_PTR>(entry.value));
        if (entry.value == stored)
            m_compression.SetCurSel(index);
    }
}

void CExportImagesDlg::FillBaseKinds()
{
    for (const TwoLineEntry& entry : kBaseKinds) {
        const int index = m_baseKind.AddItem(OSPTranslate(entry.name), OSPTranslate(entry.description));
        m_baseKind.SetItemData64(index, static_cast<DWORD>(entry.value), 0);
    }
    m_baseKind.SelectItemData64(static_cast<DWORD>(theConfiguration.m_exportFileNameSpecification), 0);
}

void CExportImagesDlg::FillActions()
{
    for (const TwoLineEntry& entry : kActions) {
        const int index = m_action.AddItem(OSPTranslate(entry.name), OSPTranslate(entry.description));
        m_action.SetItemData64(index, static_cast<DWORD>(entry.value), 0);
    }
    m_action.SelectItemData64(static_cast<DWORD>(theConfiguration.m_exportOverwriteAction), 0);
}

// Offers 10 to 100 in steps of 5. The percentage is also kept as item data so that OnCommand can
// use it without parsing the text.
void CExportImagesDlg::FillReductions()
{
    for (int percent = 10; percent <= 100; percent += 5) {
        CString text;
        text.Format("%lu %%", static_cast<unsigned long>(percent));
        const int index = m_reduction.AddString(text);
        m_reduction.SetItemData(index, static_cast<DWORD_PTR>(percent));
    }
}

// Each row carries its bit as item data, which OnOK reads back, so the row order is free. A stored
// mask of 5 ticks Standard and Retaken.
void CExportImagesDlg::FillKinds()
{
    m_kinds.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_kinds.InsertColumn(0, "", LVCFMT_LEFT, 320);
    const auto allowed = static_cast<uint32_t>(theConfiguration.m_exportAllowedImageKinds);
    for (const NamedValue& entry : kKinds) {
        const int index = m_kinds.InsertItem(m_kinds.GetItemCount(), OSPTranslate(entry.name));
        m_kinds.SetItemData(index, static_cast<DWORD_PTR>(entry.value));
        m_kinds.SetCheck(index, (allowed & static_cast<uint32_t>(entry.value)) != 0);
    }
}

// Compression only matters to the DICOM formats. For pictures its list is disabled but keeps its
// selection, which OnOK still saves.
void CExportImagesDlg::ApplyFormat()
{
    const int32_t code = SelectedData(m_format, 0);
    const BOOL dicom = code == 3 || code == 4;
    m_compressionLabel.EnableWindow(dicom);
    m_compression.EnableWindow(dicom);
    UpdateDicomNote();
}

// Tells the user what a DICOM export will do to bit depth and UIDs. The answer depends on the
// format, the resize check, the size and the filter check, so a handler that changes one of these
// must call this method. For picture formats the text stays empty and the control is hidden.
void CExportImagesDlg::UpdateDicomNote()
{
    const int32_t code = SelectedData(m_format, 0);
    CString text;
    if (code == 3 || code == 4) {
        // A box below 50 pixels either way leaves the size as it is.
        int32_t boxWidth = 0, boxHeight = 0;
        // With 12-bit images, no filter and exportsShownImage off, a box of 40 x 40 still gives
        // the text for images written whole, while 512 x 512 gives the one for derived 8-bit
        // copies.
        const bool resized = m_resize.GetCheck() != 0 && ParseBox(m_size, boxWidth, boxHeight) && boxWidth >= 50 &&
                             boxHeight >= 50;
        // The box can be ticked while it is disabled, so realTimeFilterOffered is tested too.
        const bool filtered = m_realTime.GetCheck() != 0 && realTimeFilterOffered &&
                              theConfiguration.m_defaultRealTimeFilterId != 0;
        // The shown-image cases come first, as such an export is derived whatever the size and
        // filter say.
        if (exportsShownImage && deepestStoredBits > 8)
            text.Format(OSPTranslateFormat("The image is written as shown: a DERIVED 8-bit copy of the %lu-bit "
                                           "stored image, with a new SOP Instance UID.")
                            .GetString(),
                        static_cast<unsigned long>(deepestStoredBits));
        else if (exportsShownImage)
            text = OSPTranslate("The image is written as shown: a DERIVED copy with a new SOP Instance UID.");
        else if (deepestStoredBits > 8 && (resized || filtered))
            text.Format(OSPTranslateFormat("Resized or filtered, the images are written as DERIVED 8-bit copies with "
                                           "new SOP Instance UIDs; images of up to %lu bits lose their stored depth.")
                            .GetString(),
                        static_cast<unsigned long>(deepestStoredBits));
        else if (deepestStoredBits > 8)
            text = OSPTranslate("Images of more than 8 bits are written whole, with their stored bit depth and UIDs; "
                                "the others as DERIVED copies with new SOP Instance UIDs.");
        else
            text = OSPTranslate("The images are written as DERIVED copies with new SOP Instance UIDs.");
    }
    m_dicomNote.SetWindowText(text);
    m_dicomNote.ShowWindow(text.IsEmpty() ? SW_HIDE : SW_SHOW);
}

// The edit field does double duty: it takes the typed base for kind 0 and shows a disabled sample
// for the others. With opening set, kind 0 loads the stored base; a later switch back to it clears
// the field, so the sample is not left as if typed. A sample in the field also lets kinds 1 and 2
// pass OnOK's test for an empty base.
void CExportImagesDlg::ApplyBaseRule(bool opening)
{
    const int32_t kind = SelectedData(m_baseKind, 2);
    m_baseLabel.EnableWindow(kind == 0);
    m_base.EnableWindow(kind == 0);
    if (kind == 1)
        m_base.SetWindowText(OSPTranslate("Sample: 'Doe_John'"));
    else if (kind == 2)
        m_base.SetWindowText(OSPTranslate("Sample: 'Doe_John_1234'"));
    else
        m_base.SetWindowText(opening ? theConfiguration.m_exportFileNameBase : CString());
}

// Disabling does not exempt the size: OnOK checks it even with resizing off.
void CExportImagesDlg::ApplyResizeEnabling()
{
    const BOOL on = m_resize.GetCheck() != 0;
    m_size.EnableWindow(on);
    m_reductionLabel.EnableWindow(on);
    m_reduction.EnableWindow(on);
    m_sizeInfo.EnableWindow(on);
}

// Shows what the preview becomes when fitted into the size box with its proportions kept.
// writeReduction is false when the percentage itself was the source, so that the user's typed text
// is not overwritten.
void CExportImagesDlg::UpdateSizeInformation(bool writeReduction)
{
    if (!previewImage) {
        m_sizeInfo.SetWindowText("");
        return;
    }
    int32_t boxWidth = 0, boxHeight = 0;
    // A half-typed size leaves the last text and percentage standing.
    if (!ParseBox(m_size, boxWidth, boxHeight))
        return;
    const double width = previewImage->GetWidth(), height = previewImage->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    // The tighter side decides. A 2000 x 1000 preview in an 800 x 600 box gives min(0.4, 0.6) =
    // 0.4, so 800 x 400 and 40.00 %. A box larger than the preview gives a scale above 1.
    const double scale = std::min(boxWidth / width, boxHeight / height);
    const auto newWidth = static_cast<unsigned long>(std::lround(width * scale));
    const auto newHeight = static_cast<unsigned long>(std::lround(height * scale));
    const uint64_t bits = previewImage->GetBitsPerPixel();
    // Counts raw pixel bytes, not the size of the written file: 800 x 400 at 24 bits is 960000.
    // The cap keeps a larger count from wrapping in the 32-bit cast.
    const auto bytes = [bits](double w, double h) {
        return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(w * h) * bits / 8, UINT32_MAX));
    };
    CString text;
    text.Format(OSPTranslateFormat("Original Size: %lu x %lu pixels   %s\nNew Size: %lu x %lu pixels   %s").GetString(),
                static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                OSPFormatByteSize(bytes(width, height), FALSE).GetString(), newWidth, newHeight,
                OSPFormatByteSize(bytes(static_cast<double>(newWidth), static_cast<double>(newHeight)), FALSE).GetString());
    m_sizeInfo.SetWindowText(text);
    if (writeReduction) {
        CString reduction;
        reduction.Format("%0.2lf %%", scale * 100.0);
        // Writing the text can raise a change notification; without the flag OnCommand would run
        // ApplyReduction and rewrite the size the user is typing.
        m_updating = true;
        m_reduction.SetWindowText(reduction);
        m_updating = false;
    }
}

void CExportImagesDlg::ApplyReduction(double percent)
{
    if (percent <= 0)
        return;
    const double scale = percent / 100.0;
    CString size;
    size.Format("%lu x %lu", static_cast<unsigned long>(scale * PreviewWidth() + 0.5),
                static_cast<unsigned long>(scale * PreviewHeight() + 0.5));
    // The flag keeps the EN_CHANGE of m_size from writing a recalculated percentage over the one
    // just chosen.
    m_updating = true;
    m_size.SetWindowText(size);
    m_updating = false;
    UpdateSizeInformation(false);
}

// Shows or hides the rows under the buttons and sizes the window to match. m_fullRect must already
// hold the full size, so OnInitDialog measures it first.
void CExportImagesDlg::ApplyAdvancedLayout()
{
    const BOOL shown = theConfiguration.m_exportShowAdvancedOptions != 0;
    m_advanced.SetWindowText(OSPTranslate(shown ? "Hide Advanced Options" : "Show Advanced Options"));
    CWnd* advanced[] = {&m_actionLabel, &m_action, &m_xml,           &m_section, &m_split, &m_realTime,
                        &m_resize,      &m_size,   &m_reductionLabel, &m_reduction, &m_sizeInfo, &m_kindsLabel,
                        &m_kinds,       &m_note};
    // The filter box also needs an offered filter and a configured default one, so it can stay
    // hidden while the other advanced options show.
    const bool realTimeVisible = realTimeFilterOffered && theConfiguration.m_defaultRealTimeFilterId != 0;
    for (CWnd* control : advanced)
        control->ShowWindow(shown && (control != &m_realTime || realTimeVisible) ? SW_SHOW : SW_HIDE);
    CRect rect = m_fullRect;
    if (!shown) {
        CRect button;
        m_advanced.GetWindowRect(&button);
        rect.bottom = button.bottom + 5 + GetSystemMetrics(SM_CYDLGFRAME);
    }
    // Clearing the Qt minimum lets the window shrink; a widget cannot be resized below its minimum
    // height.
    GetWidget()->setMinimumHeight(0);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

// Each rule runs after the controls it reads are filled: ApplyBaseRule after FillBaseKinds,
// ApplyFormat after FillFormats. ApplyFormat already calls UpdateDicomNote, but the check boxes
// and the size are not set by then, so the note is worked out again near the end.
BOOL CExportImagesDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    for (COCTRLPColorStatic* label : {&m_targetLabel, &m_formatLabel, &m_compressionLabel, &m_baseKindLabel,
                                      &m_baseLabel, &m_actionLabel, &m_reductionLabel, &m_kindsLabel})
        StyleTitleStatic(label, FALSE, TRUE, 0);
    for (COCTRLPCheckBox* box : {&m_xml, &m_section, &m_split, &m_realTime, &m_resize})
        StyleCheckBox(box);
    // Styled statics and the header ask the grid for no height of their own.
    m_header.GetWidget()->setMinimumHeight(64);
    m_sizeInfo.GetWidget()->setMinimumHeight(36);
    m_note.GetWidget()->setMinimumHeight(36);
    m_dicomNote.GetWidget()->setMinimumHeight(36);
    m_kinds.GetWidget()->setMaximumHeight(96);
    StyleInformationBox(&m_header);
    m_header.SetIcon(kHeaderBitmap, kMagenta);
    CString title;
    if (imageCount == 1)
        title = OSPTranslate("Export Image");
    else
        title.Format(OSPTranslateFormat("Export %lu images").GetString(), static_cast<unsigned long>(imageCount));
    m_header.SetTexts(title, OSPTranslate("Specify the exporting options below and then click on the OK button."));
    StyleFlatBitmapButton(&m_browse, kBrowseBitmap, kLightGrey);
    // Fallback label for a button left without its bitmap.
    if (!m_browse.image)
        m_browse.SetWindowText("...");

    FillFormats();
    FillActions();
    FillBaseKinds();
    ApplyBaseRule(true);
    FillCompressions();
    FillReductions();
    ApplyFormat();
    FillKinds();
    m_target.SetWindowText(theConfiguration.m_exportTargetFolder);
    m_xml.SetCheck(theConfiguration.m_exportXmlImageInformation ? 1 : 0);
    m_section.SetCheck(theConfiguration.m_exportSelectedSection ? 1 : 0);
    m_split.SetCheck(theConfiguration.m_exportSplitMultiFrameCt ? 1 : 0);
    m_realTime.SetCheck(theConfiguration.m_exportWithRealTimeFilters ? 1 : 0);
    m_resize.SetCheck(theConfiguration.m_exportResize ? 1 : 0);

    // With a preview the box opens at the preview's own size rather than the stored one, so a
    // preview of at least 10 x 10 starts at 100.00 %. The floor of 10 below keeps the starting
    // text within the limits of ParseBox.
    unsigned long width = previewImage ? previewImage->GetWidth() : static_cast<unsigned long>(theConfiguration.m_exportResizeWidth);
    unsigned long height =
        previewImage ? previewImage->GetHeight() : static_cast<unsigned long>(theConfiguration.m_exportResizeHeight);
    CString size;
    size.Format("%lu x %lu", std::max(width, 10ul), std::max(height, 10ul));
    m_updating = true;
    m_size.SetWindowText(size);
    m_updating = false;

    // Disabled boxes keep their stored check, and OnOK saves it unchanged.
    m_section.EnableWindow(selectionAvailable);
    m_realTime.EnableWindow(realTimeFilterOffered);
    ApplyResizeEnabling();
    UpdateDicomNote();
    UpdateSizeInformation(true);
    SetWindowPos(nullptr, 0, 0, 560, 640, SWP_NOMOVE | SWP_NOZORDER);
    // Must be measured at full size, before ApplyAdvancedLayout may shrink the window.
    GetWindowRect(&m_fullRect);
    ApplyAdvancedLayout();
    return TRUE;
}

// picker.m_folder starts as the current text and carries the choice back; cancelling leaves the
// field alone.
void CExportImagesDlg::Browse()
{
    COSPFolderPicker picker(this);
    m_target.GetWindowText(picker.m_folder);
    picker.m_title = OSPTranslate("Select the target directory where the image(s) should be exported.");
    if (picker.DoModal() == IDOK)
        m_target.SetWindowText(picker.m_folder);
}

// A click outside the rows arrives as a negative index and is ignored.
void CExportImagesDlg::ToggleKind(int row)
{
    if (row >= 0 && row < m_kinds.GetItemCount())
        m_kinds.SetCheck(row, !m_kinds.GetCheck(row));
}

BOOL CExportImagesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_BROWSE && code == BN_CLICKED) {
        Browse();
        return TRUE;
    }
    if (id == IDC_ADVANCED && code == BN_CLICKED) {
        // The toggle is saved at once, so it stays even if the dialog is cancelled.
        theConfiguration.Change(
            [](CProgramConfigurationFields& f) { f.m_exportShowAdvancedOptions = f.m_exportShowAdvancedOptions ? 0 : 1; });
        ApplyAdvancedLayout();
        return TRUE;
    }
    if (id == IDC_FORMAT && code == CBN_SELCHANGE) {
        ApplyFormat();
        return TRUE;
    }
    if (id == IDC_BASE_KIND && code == CBN_SELCHANGE) {
        ApplyBaseRule(false);
        return TRUE;
    }
    if (id == IDC_RESIZE && code == BN_CLICKED) {
        // The base class gets the click first; the check state is read only after it has returned.
        const BOOL result = COCTRLPDialog::OnCommand(wParam, lParam);
        ApplyResizeEnabling();
        UpdateDicomNote();
        return result;
    }
    if (id == IDC_REAL_TIME && code == BN_CLICKED) {
        const BOOL result = COCTRLPDialog::OnCommand(wParam, lParam);
        UpdateDicomNote();
        return result;
    }
    if (id == IDC_SIZE && code == EN_CHANGE) {
        if (!m_updating)
            UpdateSizeInformation(true);
        // Runs even under m_updating, since a size written by ApplyReduction can cross the limit
        // of 50 that the note depends on.
        UpdateDicomNote();
        return TRUE;
    }
    // A listed percentage comes from its item data. Typed text goes through atof, which stops at
    // the first character that is not part of a number, so 40 % gives 40. While m_updating is set
    // the message goes on to the base class.
    if (id == IDC_REDUCTION && !m_updating) {
        if (code == CBN_SELCHANGE && m_reduction.GetCurSel() >= 0) {
            ApplyReduction(static_cast<double>(m_reduction.GetItemData(m_reduction.GetCurSel())));
            return TRUE;
        }
        if (code == CBN_EDITCHANGE) {
            CString typed;
            m_reduction.GetWindowText(typed);
            ApplyReduction(std::atof(typed));
            return TRUE;
        }
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CExportImagesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_KINDS && header->code == NM_CLICK) {
        // The control and code are checked before this cast, because lParam points to an
        // NMITEMACTIVATE only for certain list notifications.
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        ToggleKind(click->iItem);
        return TRUE;
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

// Stores the choices before checking them: if a check fails the dialog stays open, but everything
// except an invalid size is already in theConfiguration. The checks run in the order size, folder,
// base, and EndDialog is reached only when all three pass.
void CExportImagesDlg::OnOK()
{
    uint32_t kinds = 0;
    for (int row = 0; row < m_kinds.GetItemCount(); ++row)
        if (m_kinds.GetCheck(row))
            kinds |= static_cast<uint32_t>(m_kinds.GetItemData(row));
    const CString target = Trimmed(m_target), base = Trimmed(m_base);
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_exportTargetFolder = target;
        f.m_exportFileFormat = SelectedData(m_format, 0);
        f.m_exportCompression = SelectedData(m_compression, 0);
        f.m_exportOverwriteAction = SelectedData(m_action, 1);
        f.m_exportFileNameSpecification = SelectedData(m_baseKind, 2);
        f.m_exportFileNameBase = base;
        f.m_exportXmlImageInformation = m_xml.GetCheck() ? 1 : 0;
        f.m_exportSelectedSection = m_section.GetCheck() ? 1 : 0;
        f.m_exportSplitMultiFrameCt = m_split.GetCheck() ? 1 : 0;
        f.m_exportWithRealTimeFilters = m_realTime.GetCheck() ? 1 : 0;
        f.m_exportResize = m_resize.GetCheck() ? 1 : 0;
        f.m_exportAllowedImageKinds = static_cast<int32_t>(kinds);
    });
    int32_t width = 0, height = 0;
    // The size is stored apart from the rest, after it has parsed, so this method never saves a
    // side below 10.
    if (!ParseBox(m_size, width, height)) {
        // The literal is broken in front of the first 10 because a hex escape takes in every hex
        // digit that follows it; joined up, those digits would become part of the escape.
        OSPMessageBoxWarning(OSPTranslate("Invalid Resize Size Specified"), "%s",
                             OSPTranslate("The specified resize size does not appear to be valid.  The size must be "
                                          "at least \xe2\x80\x99"
                                          "10 x 10\xe2\x80\x99 and the size should be specified as 'A x B' or "
                                          "'AxB\xe2\x80\x99.")
                                 .GetString());
        m_size.SetFocus();
        return;
    }
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_exportResizeWidth = width;
        f.m_exportResizeHeight = height;
    });
    if (!OSPFolderExists(target)) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Export Directory Specified"), "%s",
                             OSPTranslate("The specified target directory does not exist.  Please check the export "
                                          "directory and then retry the operation.")
                                 .GetString());
        m_target.SetFocus();
        return;
    }
    if (base.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Base Filename Specified"), "%s",
                             OSPTranslate("The base filename was not specified.  Please specify the base export "
                                          "filename and then retry the operation.")
                                 .GetString());
        m_base.SetFocus();
        return;
    }
    EndDialog(IDOK);
}
