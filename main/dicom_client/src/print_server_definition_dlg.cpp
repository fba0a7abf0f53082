/*
 * Builds and runs the dialog that edits one print server entry on three pages: general data, image
 * settings and annotations. The pages share the dialog's entry by reference; each fills its
 * controls from it on becoming active and writes them back on being left, so the entry, not the
 * controls, carries edits from page to page. OnOK stores the pages once more, because the visible
 * one has not been left yet, and then checks the required fields. Read-only mode locks the fields
 * that identify the server and leaves the other settings editable.
 */
#include "dicom_client/print_server_definition_dlg.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "button_pictures.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Creation needs some rectangle; the real place comes from the row and column a control is given
// in the CDialogLayout.
const CRect kAny(0, 0, 10, 10);
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// A drop-down list allows no free typing, so what SelectedText reads from it is one of the filled
// texts or nothing.
constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Labels and notes are never addressed by id.
constexpr UINT kStaticId = 0xFFFF;

// Sorting is by character code, so 10INX12IN comes before 8INX10IN and A3 before A4. Lists whose
// selected index is itself the setting, as on the annotations page, must be filled unsorted, or
// the indices would change their meaning.
void Fill(CComboBox& combo, std::initializer_list<const char*> items, bool sorted)
{
    std::vector<std::string> texts(items.begin(), items.end());
    if (sorted)
        std::sort(texts.begin(), texts.end());
    combo.ResetContent();
    for (const std::string& text : texts)
        combo.AddString(text.c_str());
}

// The first item that begins with the text, ignoring case. An empty text
// selects nothing, so that an empty setting stays empty when stored again.
void SelectByText(CComboBox& combo, const CString& text)
{
    // Clears first, so that a text matching no item leaves nothing selected rather than the
    // previous choice. As the first match wins, "STANDARD" selects STANDARD/1,1, which sorts ahead
    // of STANDARD\1,1.
    combo.SetCurSel(-1);
    if (text.IsEmpty())
        return;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString item;
        combo.GetLBText(i, item);
        if (item.GetLength() >= text.GetLength() &&
            strncasecmp(item.GetString(), text.GetString(), static_cast<size_t>(text.GetLength())) == 0) {
            combo.SetCurSel(i);
            return;
        }
    }
}

CString SelectedText(const CComboBox& combo)
{
    CString text;
    const int index = combo.GetCurSel();
    if (index >= 0)
        combo.GetLBText(index, text);
    return text;
}

// Blanks around a typed value are dropped, so a field holding nothing else counts as empty in the
// checks of OnOK.
CString Trimmed(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim();
    return text;
}

void SetNumber(CWnd& control, unsigned long value)
{
    CString text;
    text.Format("%lu", value);
    control.SetWindowText(text);
}

// Texts that are not numbers read as 0.
uint32_t UnsignedOf(const CWnd& control)
{
    return static_cast<uint32_t>(std::strtoul(Trimmed(control).GetString(), nullptr, 10));
}

// Densities: empty when not sent (negative), the number otherwise.
void SetDensity(CEdit& edit, int32_t value)
{
    CString text;
    if (value >= 0)
        text.Format("%ld", static_cast<long>(value));
    edit.SetWindowText(text);
}

// Reverses SetDensity: an empty field gives -1, so a density that is not sent survives a load and
// a store. A typed -1 gives the same and shows as empty the next time; a text that is not a number
// gives 0.
int32_t DensityOf(const CEdit& edit)
{
    const CString text = Trimmed(edit);
    return text.IsEmpty() ? -1 : static_cast<int32_t>(std::strtol(text.GetString(), nullptr, 10));
}

}  // namespace

// General page ----------------------------------------------------------

CPrintServerPage1::CPrintServerPage1(CKoDicomPrintServerEntry& printer, const BOOL& readOnly)
    : CPropertyPage(IDD, "General"), m_printer(printer), m_readOnly(readOnly)
{
}

// A label and its field share their index, which is also their row, so the two arrays must stay in
// step and hold the 13 entries both loops count on. Inserting a row before Copies also means
// moving the spin button, which is put in row 7 beside it.
void CPrintServerPage1::CreateControls()
{
    CDialogLayout layout(this);
    const char* const labels[] = {"Print Server Nickname:", "Client AE Title:", "Server AE Title:", "Server IP:",
                                  "Server Port:",          "Printable Types:", "Priority:",        "Copies:",
                                  "Medium:",               "Film Size:",       "Orientation:",     "Format:",
                                  "Destination:"};
    for (int i = 0; i < 13; ++i) {
        m_labels[i].Create(labels[i], kChild, kAny, this, kStaticId);
        layout.Add(&m_labels[i], i, 0);
    }
    m_name.Create(kEdit, kAny, this, 1212);
    m_clientAe.Create(kEdit, kAny, this, 1276);
    m_serverAe.Create(kEdit, kAny, this, 1217);
    m_host.Create(kEdit, kAny, this, 1254);
    m_port.Create(kEdit | ES_NUMBER, kAny, this, 1227);
    m_printableTypes.Create(kList, kAny, this, 13116);
    m_priority.Create(kList, kAny, this, 13117);
    m_copies.Create(kEdit | ES_NUMBER, kAny, this, 13118);
    m_copiesSpin.Create(kChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, kAny, this, 13119);
    m_medium.Create(kList, kAny, this, 13121);
    m_filmSize.Create(kList, kAny, this, 13123);
    m_orientation.Create(kList, kAny, this, 13122);
    m_format.Create(kList, kAny, this, 13120);
    m_destination.Create(kList, kAny, this, 13124);
    CWnd* const fields[] = {&m_name,     &m_clientAe, &m_serverAe, &m_host,        &m_port,
                            &m_printableTypes, &m_priority, &m_copies, &m_medium, &m_filmSize,
                            &m_orientation, &m_format, &m_destination};
    for (int i = 0; i < 13; ++i)
        layout.Add(fields[i], i, 1);
    layout.Add(&m_copiesSpin, 7, 2);
    layout.SetColumnStretch(1, 1);

    // "Color" has to stay ahead of "Color & Grayscale": both begin with it, and SelectByText takes
    // the first item that does.
    Fill(m_printableTypes, {"Color", "Grayscale", "Color & Grayscale"}, false);
    Fill(m_priority, {"HIGH", "MED", "LOW", kDoNotSpecify}, false);
    Fill(m_medium, {"PAPER", "CLEAR FILM", "BLUE FILM", kDoNotSpecify}, true);
    Fill(m_filmSize,
         {"8INX10IN", "8_5INX11IN", "10INX12IN", "10INX14IN", "11INX14IN", "11INX17IN", "14INX14IN", "14INX17IN",
          "24CMX24CM", "24CMX30CM", "A4", "A3", kDoNotSpecify},
         true);
    Fill(m_orientation, {"PORTRAIT", "LANDSCAPE", kDoNotSpecify}, true);
    Fill(m_format, {"STANDARD/1,1", "STANDARD\\1,1", "SLIDE", "SUPERSLIDE", kDoNotSpecify}, true);
    Fill(m_destination, {"MAGAZINE", "PROCESSOR", kDoNotSpecify}, true);
    m_copiesSpin.SetBuddy(&m_copies);
    // Bounds the arrows; a number typed into the field is brought into the same range by Store.
    m_copiesSpin.SetRange32(1, 999);
}

// Reads the entry again on each activation. What was typed before is not lost, since leaving the
// page has stored it.
BOOL CPrintServerPage1::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

// Stores without checking, so a half-filled page can be left; the required fields are checked in
// OnOK.
BOOL CPrintServerPage1::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

void CPrintServerPage1::Load()
{
    m_name.SetWindowText(m_printer.m_name);
    m_clientAe.SetWindowText(m_printer.m_clientAeTitle);
    m_serverAe.SetWindowText(m_printer.m_serverAeTitle);
    m_host.SetWindowText(m_printer.m_host);
    SetNumber(m_port, m_printer.m_port);
    // The value 1 stands for grey, 2 for colour and 3 for both. 0 shows as Grayscale, in line with
    // PutImage, which prints it in grey.
    const uint32_t types = m_printer.m_printableTypes & 3;
    SelectByText(m_printableTypes, types == 3 ? "Color & Grayscale" : types == 2 ? "Color" : "Grayscale");
    SelectByText(m_priority, m_printer.m_priority);
    SetNumber(m_copies, m_printer.m_copies);
    SelectByText(m_medium, m_printer.m_medium);
    SelectByText(m_filmSize, m_printer.m_filmSize);
    SelectByText(m_orientation, m_printer.m_orientation);
    SelectByText(m_format, m_printer.m_displayFormat);
    SelectByText(m_destination, m_printer.m_destination);
    // These identify the server and what it can print. Copies, priority, film and the other
    // options on the page stay open to editing in read-only mode and are stored as usual.
    for (CWnd* identity : std::initializer_list<CWnd*>{&m_name, &m_serverAe, &m_host, &m_port, &m_clientAe,
                                                        &m_printableTypes})
        identity->EnableWindow(!m_readOnly);
}

void CPrintServerPage1::Store()
{
    m_printer.m_name = Trimmed(m_name);
    m_printer.m_clientAeTitle = Trimmed(m_clientAe);
    m_printer.m_serverAeTitle = Trimmed(m_serverAe);
    m_printer.m_host = Trimmed(m_host);
    m_printer.m_port = UnsignedOf(m_port);
    const CString types = SelectedText(m_printableTypes);
    // Two cases end in 3: "Color & Grayscale" and no selection at all.
    m_printer.m_printableTypes = types == "Color" ? 2u : types == "Grayscale" ? 1u : 3u;
    m_printer.m_priority = SelectedText(m_priority);
    const CString copiesText = Trimmed(m_copies);
    const unsigned long copies = std::strtoul(copiesText.GetString(), nullptr, 10);
    // Limited while still an unsigned long, before the cast could cut off high bits: 1500 becomes
    // 999, and an empty field, which reads as 0, becomes 1.
    m_printer.m_copies = copies == 0 ? 1u : copies > 999 ? 999u : static_cast<uint32_t>(copies);
    m_printer.m_medium = SelectedText(m_medium);
    m_printer.m_filmSize = SelectedText(m_filmSize);
    m_printer.m_orientation = SelectedText(m_orientation);
    m_printer.m_displayFormat = SelectedText(m_format);
    m_printer.m_destination = SelectedText(m_destination);
}

// Image Specific page ---------------------------------------------------

CPrintServerPage2::CPrintServerPage2(CKoDicomPrintServerEntry& printer)
    : CPropertyPage(IDD, "Image Specific"), m_printer(printer)
{
}

// Labels and fields again share their index as the row. Rows 9 and 10 take a second control in
// column 2, the BLACK or WHITE list beside the density number. Some control ids, such as 13122,
// also occur on the general page; each page is a window of its own, so an id has to be unique just
// within its page.
void CPrintServerPage2::CreateControls()
{
    CDialogLayout layout(this);
    const char* const labels[] = {"Resolution:",   "Magnification:", "Smoothing:",      "Polarity:",
                                  "Trim:",         "Decimate / Crop:", "Configuration Information:",
                                  "Min Density:",  "Max Density:",   "Border Density:", "Empty Image Density:"};
    for (int i = 0; i < 11; ++i) {
        m_labels[i].Create(labels[i], kChild, kAny, this, kStaticId);
        layout.Add(&m_labels[i], i, 0);
    }
    m_resolution.Create(kList, kAny, this, 13122);
    m_magnification.Create(kList, kAny, this, 13124);
    m_smoothing.Create(kEdit, kAny, this, 13126);
    m_polarity.Create(kList, kAny, this, 13130);
    m_trim.Create(kList, kAny, this, 13128);
    m_decimateCrop.Create(kList, kAny, this, 13132);
    m_configuration.Create(kEdit, kAny, this, 13121);
    m_minimumDensity.Create(kEdit, kAny, this, 13134);
    m_maximumDensity.Create(kEdit, kAny, this, 13136);
    m_borderDensityValue.Create(kEdit, kAny, this, 13142);
    m_borderDensity.Create(kList, kAny, this, 13138);
    m_emptyDensityValue.Create(kEdit, kAny, this, 13143);
    m_emptyDensity.Create(kList, kAny, this, 13140);
    CWnd* const fields[] = {&m_resolution,   &m_magnification, &m_smoothing,      &m_polarity,
                            &m_trim,         &m_decimateCrop,  &m_configuration,  &m_minimumDensity,
                            &m_maximumDensity, &m_borderDensityValue, &m_emptyDensityValue};
    for (int i = 0; i < 11; ++i)
        layout.Add(fields[i], i, 1);
    layout.Add(&m_borderDensity, 9, 2);
    layout.Add(&m_emptyDensity, 10, 2);
    m_note.Create("Note that density values are specified in 1/100th of optical density.  Values of -1 mean that "
                  "the corresponding item should not be sent to the printer.",
                  kChild | SS_LEFT, kAny, this, kStaticId);
    layout.Add(&m_note, 11, 0, 1, 3);
    layout.SetColumnStretch(1, 1);

    Fill(m_resolution, {"STANDARD", "HIGH", kDoNotSpecify}, false);
    Fill(m_magnification, {"REPLICATE", "BILINEAR", "CUBIC", "NONE", kDoNotSpecify}, true);
    Fill(m_polarity, {"NORMAL", "REVERSE", kDoNotSpecify}, true);
    Fill(m_trim, {"YES", "NO", kDoNotSpecify}, false);
    Fill(m_decimateCrop, {"DECIMATE", "CROP", "FAIL", kDoNotSpecify, kAutoDecimate, kAutoZoomToFit}, false);
    // With nothing selected here the stored text is empty, and the print job goes by the number in
    // column 1. With both filled in, it uses the word and ignores the number.
    Fill(m_borderDensity, {"BLACK", "WHITE"}, true);
    Fill(m_emptyDensity, {"BLACK", "WHITE"}, true);
}

BOOL CPrintServerPage2::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

BOOL CPrintServerPage2::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

void CPrintServerPage2::Load()
{
    SelectByText(m_resolution, m_printer.m_resolution);
    SelectByText(m_magnification, m_printer.m_magnification);
    m_smoothing.SetWindowText(m_printer.m_smoothing);
    SelectByText(m_polarity, m_printer.m_polarity);
    SelectByText(m_trim, m_printer.m_trim);
    SelectByText(m_decimateCrop, m_printer.m_decimateCrop);
    m_configuration.SetWindowText(m_printer.m_configurationInformation);
    SetDensity(m_minimumDensity, m_printer.m_minimumDensity);
    SetDensity(m_maximumDensity, m_printer.m_maximumDensity);
    SetDensity(m_borderDensityValue, m_printer.m_borderDensityValue);
    SelectByText(m_borderDensity, m_printer.m_borderDensity);
    SetDensity(m_emptyDensityValue, m_printer.m_emptyImageDensityValue);
    SelectByText(m_emptyDensity, m_printer.m_emptyImageDensity);
}

void CPrintServerPage2::Store()
{
    m_printer.m_resolution = SelectedText(m_resolution);
    m_printer.m_magnification = SelectedText(m_magnification);
    m_printer.m_smoothing = Trimmed(m_smoothing);
    m_printer.m_polarity = SelectedText(m_polarity);
    m_printer.m_trim = SelectedText(m_trim);
    m_printer.m_decimateCrop = SelectedText(m_decimateCrop);
    m_printer.m_configurationInformation = Trimmed(m_configuration);
    // An emptied field becomes -1, which keeps the attribute out of the print job.
    m_printer.m_minimumDensity = DensityOf(m_minimumDensity);
    m_printer.m_maximumDensity = DensityOf(m_maximumDensity);
    m_printer.m_borderDensityValue = DensityOf(m_borderDensityValue);
    m_printer.m_borderDensity = SelectedText(m_borderDensity);
    m_printer.m_emptyImageDensityValue = DensityOf(m_emptyDensityValue);
    m_printer.m_emptyImageDensity = SelectedText(m_emptyDensity);
}

// Annotations page ------------------------------------------------------

CPrintServerPage3::CPrintServerPage3(CKoDicomPrintServerEntry& printer)
    : CPropertyPage(IDD, "Annotations"), m_printer(printer)
{
}

void CPrintServerPage3::CreateControls()
{
    CDialogLayout layout(this);
    m_notes[0].Create("These options manually add the patient information to the image before it is printed.",
                      kChild | SS_LEFT, kAny, this, kStaticId);
    m_textOnImage.Create("Print patient information with image manually", kCheck, kAny, this, 13155);
    m_amount.Create(kList, kAny, this, 13156);
    m_position.Create(kList, kAny, this, 13157);
    m_placement.Create(kList, kAny, this, 13158);
    m_textSizeLabel.Create("Text size:", kChild, kAny, this, 13160);
    // An editable drop-down, unlike the other lists: sizes beyond the filled ones can be typed,
    // and Store limits them to the range 5 to 100.
    m_textSize.Create(kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, kAny, this, 13159);
    m_bold.Create("Use bold text", kCheck, kAny, this, 13161);
    m_whiteOnBlack.Create("White text on black", kCheck, kAny, this, 13162);
    m_annotationObject.Create("Print patient information with image as annotation object", kCheck, kAny, this,
                              13150);
    m_formatLabel.Create("Annotation Display Format:", kChild, kAny, this, 13151);
    m_annotationFormat.Create(kEdit, kAny, this, 13152);
    m_positionLabel.Create("Annotation Position:", kChild, kAny, this, 13153);
    m_annotationPosition.Create(kEdit | ES_NUMBER, kAny, this, 13154);
    m_notes[1].Create("The information that needs to be filled in for these values should be specified in the "
                      "printer's DICOM Conformance Statement.",
                      kChild | SS_LEFT, kAny, this, kStaticId);
    m_inFilmSession.Create("Include patient information in film session", kCheck, kAny, this, 13149);
    m_notes[2].Create("This option sets the DICOM tags in the film session with the patient information.  Not all "
                      "printers support this option and in fact, some printers fail when this information is "
                      "included. ",
                      kChild | SS_LEFT, kAny, this, kStaticId);
    // The row counts up as controls are added. A label that shares its row with a field is added
    // without raising it, so the field lands beside it in column 1.
    int row = 0;
    layout.Add(&m_notes[0], row++, 0, 1, 2);
    layout.Add(&m_textOnImage, row++, 0, 1, 2);
    layout.Add(&m_amount, row++, 0, 1, 2);
    layout.Add(&m_position, row++, 0, 1, 2);
    layout.Add(&m_placement, row++, 0, 1, 2);
    layout.Add(&m_textSizeLabel, row, 0);
    layout.Add(&m_textSize, row++, 1);
    layout.Add(&m_bold, row++, 0, 1, 2);
    layout.Add(&m_whiteOnBlack, row++, 0, 1, 2);
    layout.Add(&m_annotationObject, row++, 0, 1, 2);
    layout.Add(&m_formatLabel, row, 0);
    layout.Add(&m_annotationFormat, row++, 1);
    layout.Add(&m_positionLabel, row, 0);
    layout.Add(&m_annotationPosition, row++, 1);
    layout.Add(&m_notes[1], row++, 0, 1, 2);
    layout.Add(&m_inFilmSession, row++, 0, 1, 2);
    layout.Add(&m_notes[2], row++, 0, 1, 2);
    layout.SetColumnStretch(1, 1);

    // The selected index is the stored setting, 0 to 2, and is the amount BuildPatientTextBlocks
    // takes. Index 0 of the next two lists likewise means top and overlay, so the order of these
    // items must not change.
    Fill(m_amount,
         {"Print minimum amount of information", "Print standard amount of information", "Print all information"},
         false);
    Fill(m_position, {"Print information at the top of the image", "Print information at the bottom of the image"},
         false);
    Fill(m_placement, {"Overlay information on top of image", "Print information above/below the image"}, false);
    Fill(m_textSize, {"6", "8", "10", "12", "14", "16", "18", "20", "25", "30", "40"}, false);
}

BOOL CPrintServerPage3::OnSetActive()
{
    Load();
    return CPropertyPage::OnSetActive();
}

BOOL CPrintServerPage3::OnKillActive()
{
    Store();
    return CPropertyPage::OnKillActive();
}

// 13155 and 13150 are the two check boxes that govern other controls. The message goes on to the
// base class whether or not it came from them.
BOOL CPrintServerPage3::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if ((id == 13155 || id == 13150) && HIWORD(wParam) == BN_CLICKED)
        ApplyEnabling();
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Goes by the check boxes as they stand, not by the entry, so a click takes effect before anything
// is stored. Disabling leaves the contents of the controls alone: Store still reads them, and they
// are there again when the box is checked once more.
void CPrintServerPage3::ApplyEnabling()
{
    const BOOL manual = m_textOnImage.GetCheck() == BST_CHECKED;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_amount, &m_position, &m_placement, &m_textSize,
                                                       &m_textSizeLabel, &m_bold, &m_whiteOnBlack})
        control->EnableWindow(manual);
    const BOOL annotation = m_annotationObject.GetCheck() == BST_CHECKED;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_annotationFormat, &m_annotationPosition, &m_formatLabel,
                                                       &m_positionLabel})
        control->EnableWindow(annotation);
}

void CPrintServerPage3::Load()
{
    m_textOnImage.SetCheck(m_printer.m_patientTextOnImage ? BST_CHECKED : BST_UNCHECKED);
    // An amount above 2 has no item and leaves the list unselected; Store then keeps the old
    // number instead of replacing it.
    m_amount.SetCurSel(m_printer.m_informationAmount <= 2 ? static_cast<int>(m_printer.m_informationAmount) : -1);
    m_position.SetCurSel(m_printer.m_textAtTop ? 0 : 1);
    m_placement.SetCurSel(m_printer.m_textOverlay ? 0 : 1);
    // Set as text rather than as a selection, so a size that is not in the list, such as 11, shows
    // too.
    SetNumber(m_textSize, m_printer.m_textSize);
    m_bold.SetCheck(m_printer.m_bold ? BST_CHECKED : BST_UNCHECKED);
    m_whiteOnBlack.SetCheck(m_printer.m_whiteOnBlack ? BST_CHECKED : BST_UNCHECKED);
    m_annotationObject.SetCheck(m_printer.m_annotationObject ? BST_CHECKED : BST_UNCHECKED);
    m_annotationFormat.SetWindowText(m_printer.m_annotationDisplayFormat);
    SetNumber(m_annotationPosition, m_printer.m_annotationPosition);
    m_inFilmSession.SetCheck(m_printer.m_patientInFilmSession ? BST_CHECKED : BST_UNCHECKED);
    // Comes after the check boxes are set, as their state decides what is enabled.
    ApplyEnabling();
}

void CPrintServerPage3::Store()
{
    m_printer.m_patientTextOnImage = m_textOnImage.GetCheck() == BST_CHECKED ? 1 : 0;
    const int amount = m_amount.GetCurSel();
    if (amount >= 0)
        m_printer.m_informationAmount = static_cast<uint32_t>(amount);
    m_printer.m_textAtTop = m_position.GetCurSel() == 0 ? 1 : 0;
    m_printer.m_textOverlay = m_placement.GetCurSel() == 0 ? 1 : 0;
    CString sizeText;
    m_textSize.GetWindowText(sizeText);
    const uint32_t size = static_cast<uint32_t>(std::strtoul(sizeText.Trim().GetString(), nullptr, 10));
    // An empty text or one that is not a number reads as 0 and becomes 5; 250 becomes 100.
    m_printer.m_textSize = size <= 5 ? 5u : size > 100 ? 100u : size;
    m_printer.m_bold = m_bold.GetCheck() == BST_CHECKED ? 1 : 0;
    m_printer.m_whiteOnBlack = m_whiteOnBlack.GetCheck() == BST_CHECKED ? 1 : 0;
    m_printer.m_annotationObject = m_annotationObject.GetCheck() == BST_CHECKED ? 1 : 0;
    m_printer.m_annotationDisplayFormat = Trimmed(m_annotationFormat);
    m_printer.m_annotationPosition = UnsignedOf(m_annotationPosition);
    m_printer.m_patientInFilmSession = m_inFilmSession.GetCheck() == BST_CHECKED ? 1 : 0;
}

// The dialog ------------------------------------------------------------

CPrintServerDefinitionDlg::CPrintServerDefinitionDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_general(m_printer, m_readOnly), m_image(m_printer), m_annotations(m_printer)
{
    SetTemplateCaption("Print Server Definition");
}

void CPrintServerDefinitionDlg::CreateControls()
{
    CDialogLayout layout(this);
    // Created without WS_VISIBLE: it marks the place and size of the pages, and OnInitDialog hands
    // it to the sheet when that is created.
    m_placeholder.Create("", WS_CHILD, CRect(0, 0, 520, 470), this, IDC_PAGES);
    layout.Add(&m_placeholder, 0, 0, 1, 2);
    m_ok.Create("OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kAny, this, IDOK);
    m_cancel.Create("Cancel", kChild | WS_TABSTOP, kAny, this, IDCANCEL);
    layout.AddButtonRow(1, {&m_ok, &m_cancel});
    layout.SetRowStretch(0, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CPrintServerDefinitionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // The general page has to stay first, since OnOK goes to index 0 to show the field that failed
    // a check.
    m_sheet.AddPage(&m_general);
    m_sheet.AddPage(&m_image);
    m_sheet.AddPage(&m_annotations);
    // Without its pages the dialog has nothing to edit, so it closes as if cancelled.
    if (!m_sheet.Create(&m_placeholder, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.TranslateTabs();
    OSPTranslateWindow(this);
    using namespace qm::dicom_client;
    ShowButtonPicture(m_ok, kOkPicture);
    ShowButtonPicture(m_cancel, kCancelPicture);
    // Comes after the window has been translated, so the caption with the server's name is the one
    // that stays. A translation must keep the one %s, where the name is filled in.
    if (m_readOnly) {
        CString caption;
        caption.Format(OSPTranslate("%s DICOM Printer").GetString(), m_printer.m_name.GetString());
        SetWindowText(caption);
    }
    m_sheet.SetActivePage(0);
    // Fills the page whether or not the sheet has activated it through OnSetActive. A second load
    // changes nothing, as no one has typed yet.
    m_general.Load();
    SetWindowPos(nullptr, 0, 0, 560, 580, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CPrintServerDefinitionDlg::OnOK()
{
    // A page that has no window has no controls to read. It is skipped, here and below, so the
    // entry keeps the settings it already has for that page.
    if (m_general.GetSafeHwnd())
        m_general.Store();
    if (m_image.GetSafeHwnd())
        m_image.Store();
    if (m_annotations.GetSafeHwnd())
        m_annotations.Store();
    // Built after the stores, because each condition is evaluated here, once, from the entry. All
    // four controls are on the general page; a check on a field elsewhere would also need the
    // index of its page.
    struct Check {
        bool failed;
        const char* caption;
        const char* text;
        CWnd* focus;
    } const checks[] = {
        {m_printer.m_name.IsEmpty(), "Print Server Name",
         "You must specify a name that will be used to refer to this PrintServer.", &m_general.m_name},
        {m_printer.m_serverAeTitle.IsEmpty(), "Print Server AT Title", "You must specify the print server's AE Title.",
         &m_general.m_serverAe},
        {m_printer.m_host.IsEmpty(), "Print Server IP Address", "You must specify the print server's IP address.",
         &m_general.m_host},
        {m_printer.m_port == 0, "Print Server Port Number", "You must specify the print server's port number.",
         &m_general.m_port},
    };
    // Reports the first failed check and keeps the dialog open, so several gaps are met one at a
    // time. The values stored above remain in the entry.
    for (const Check& check : checks) {
        if (!check.failed)
            continue;
        // The message is passed as an argument to %s, so a percent sign in a translation is shown
        // as it is.
        OSPMessageBoxWarning(OSPTranslate(check.caption), "%s", OSPTranslate(check.text).GetString());
        // The page is brought up first, as a control on a hidden page cannot take the focus.
        m_sheet.SetActivePage(0);
        check.focus->SetFocus();
        return;
    }
    EndDialog(IDOK);
}
