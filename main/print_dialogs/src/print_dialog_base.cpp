/*
 * Builds, styles, fills and lays out the controls the Windows print dialogs share, and turns the
 * remembered choices into a printer context and an image alignment. The configuration, not the
 * combo box, is the source of the printer name: a selection is written there at once, and set-up
 * and printing read it back. The two dialog kinds keep separate printer names but share one
 * remembered signature. The controls must be created before they are styled, because styling also
 * fills the lists; layout can run again on each resize.
 */
#include "print_dialogs/print_dialog_base.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/teeth_coding.h"
#include "printing/printer_list.h"
#include "printing/printer_setup_manager.h"
#include "utility_ui/message_box.h"
#include "utility/string_functions_trim.h"
#include "utility/translator.h"

#include "child_placement.h"

using namespace qm::printing;

namespace {

constexpr COLORREF kLightGrey = 0xC0C0C0;
constexpr COLORREF kSignatureColour = 0xDB8A37;
constexpr int kMargin = 5;

}  // namespace

CPrintDialogBase::CPrintDialogBase(UINT templateId, CWnd* parent, BOOL multiple)
    : COCTRLPDialog(templateId, parent), m_multiple(multiple)
{
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

// These rectangles are first places only. LayOutShared moves every control later but keeps the
// current sizes of the banner and the three buttons, so those sizes matter here. Print and Cancel
// carry IDOK and IDCANCEL, which OnCommand below leaves to the base class.
void CPrintDialogBase::CreateSharedControls(int left, int right)
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP;
    m_banner.Create("", child, CRect(5, 5, right, 69), this, IDC_BANNER);
    m_printerTitle.Create("Printer:", child, CRect(left, 74, right, 94), this, IDC_PRINTER_TITLE);
    m_printer.Create(push | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(left, 96, right - 190, 296), this, IDC_PRINTER);
    m_setupPrinter.Create("Setup Printer", push, CRect(right - 185, 90, right, 130), this, IDC_SETUP_PRINTER);
    m_signatureTitle.Create("Digital Signature", child, CRect(left, 136, right, 156), this, IDC_SIGNATURE_TITLE);
    m_signature.Create(push | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(left, 158, right, 358), this, IDC_SIGNATURE);
    m_messageTitle.Create("Message:", child, CRect(left, 192, right, 212), this, IDC_MESSAGE_TITLE);
    m_message.Create(push | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, CRect(left, 214, right, 300),
                     this, IDC_MESSAGE);
    m_print.Create("Print", push | BS_DEFPUSHBUTTON, CRect(right - 330, 400, right - 165, 448), this, IDOK);
    m_cancel.Create("Cancel", push, CRect(right - 160, 400, right, 448), this, IDCANCEL);
}

void CPrintDialogBase::StyleSharedControls()
{
    StyleInformationBox(&m_banner);
    for (COCTRLPColorStatic* title : {&m_printerTitle, &m_signatureTitle, &m_messageTitle})
        StyleTitleStatic(title, FALSE, TRUE, 0);
    StyleHelpButton(&m_print, 165, kLightGrey, OSPTranslate("Print the image to the selected printer."), FALSE,
                    kLightGrey);
    StyleHelpButton(&m_cancel, 147, kLightGrey, OSPTranslate("Return without printing the image."), FALSE, kLightGrey);
    StyleHelpButton(&m_setupPrinter, 13022, kLightGrey, OSPTranslate("Sets up how the printer will print the image."),
                    FALSE, kLightGrey);
    m_message.SetCueText(OSPTranslate("If you want a message to appear on the printout, you should enter it here."));
    OPPPrinterList().FillComboBox(&m_printer, GetPrinterName());
    // Stores the printer the fill left selected, so the remembered name agrees with the list even
    // if the operator never touches it.
    OnPrinterChanged();
    FillSignatures();
}

CString CPrintDialogBase::GetPrinterName() const
{
    return theConfiguration.Read([this](const CProgramConfigurationFields& f) {
        return m_multiple ? f.m_multipleImagePrinter : f.m_singleImagePrinter;
    });
}

void CPrintDialogBase::OnPrinterChanged()
{
    const int item = m_printer.GetCurSel();
    // Without a selection the remembered printer stays as it was.
    if (item < 0)
        return;
    // The item data holds the printer's index in the printer list, so the position in the combo
    // box is not used for the lookup.
    const CString name = OPPPrinterList().GetPrinterName(static_cast<int>(m_printer.GetItemData(item)));
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        (m_multiple ? f.m_multipleImagePrinter : f.m_singleImagePrinter) = name;
    });
}

void CPrintDialogBase::OnSetupPrinter()
{
    const CString name = GetPrinterName();
    if (!name.IsEmpty())
        OPPPrinterSetupManager().SetupPrinter(name, this);
}

void CPrintDialogBase::FillSignatures()
{
    m_signature.ResetContent();
    // The array is copied inside the reader, so the entries below are built from a list of their
    // own.
    const CStringArray signatures = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        CStringArray copy;
        copy.Copy(f.m_printSignatures);
        return copy;
    });
    if (signatures.GetSize() == 0) {
        COCTRLPComboBox::EntryValues none;
        none.firstText = OSPTranslate("<No Signatures Defined>");
        // Marks the placeholder as no signature: StoreSignatureChoice then saves an empty string
        // instead of the placeholder's text.
        none.userValue0 = static_cast<DWORD>(-1);
        m_signature.AddDualSingleLineEntryEx(none);
        m_signature.SetCurSel(0);
        return;
    }
    for (INT_PTR i = 0; i < signatures.GetSize(); ++i) {
        COCTRLPComboBox::EntryValues values;
        values.firstText = OSPFirstLineWithEllipsis(signatures[i]);
        values.secondText = signatures[i];
        // The index into the configured signatures, by which StoreSignatureChoice finds the full
        // text again.
        values.userValue0 = static_cast<DWORD>(i);
        if (COCTRLPComboBoxEntryDualSingleLineString* entry = m_signature.AddDualSingleLineEntryEx(values)) {
            entry->SetFirstColor(kSignatureColour);
            entry->SetSecondColor(kSignatureColour);
        }
    }
    const CString last = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_printSignature; });
    // Entries are found by their first text, so the remembered signature must be shortened exactly
    // as the entries were. When none is remembered or it is no longer listed, the first entry is
    // chosen.
    const CString lastFirstLine = OSPFirstLineWithEllipsis(last);
    if (last.IsEmpty() || m_signature.SelectByText(0, lastFirstLine) < 0)
        m_signature.SetCurSel(0);
}

void CPrintDialogBase::StoreSignatureChoice()
{
    const long value = m_signature.GetSelectedValue(-1);
    CString text;
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        // Rejects a missing selection, the placeholder and an index past the current end of the
        // list. The placeholder is tested separately because where long has 64 bits its DWORD
        // value reads as 4294967295, not as -1.
        const bool real = value >= 0 && value != static_cast<long>(static_cast<DWORD>(-1)) &&
                          value < static_cast<long>(f.m_printSignatures.GetSize());
        f.m_printSignature = real ? f.m_printSignatures[value] : CString();
    });
}

BOOL CPrintDialogBase::CreatePrinterContext(CDC& dc)
{
    const CString name = GetPrinterName();
    // The device mode kept by the set-up manager carries the operator's settings into the context.
    // An empty printer name skips CreateDC and ends in the same warning.
    if (!name.IsEmpty() &&
        dc.CreateDC("WINSPOOL", name.GetString(), nullptr, OPPPrinterSetupManager().GetDevMode(name.GetString())))
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Print Error"), "%s",
                         OSPTranslate("Unable to create printer DC.  The image can not be printed.").GetString());
    return FALSE;
}

uint32_t CPrintDialogBase::ImageAlignment(const Ko::Dicom::Dataset* record)
{
    constexpr int kCephalometric = 2;
    const bool rightJustify = theConfiguration.Read(
        [](const CProgramConfigurationFields& fields) { return fields.m_rightJustifyCephalometric != 0; });
    // A null record is never examined and gives the centred alignment, as does any other image
    // class or the option being off.
    return rightJustify && record && GetDentalImageClass(*record) == kCephalometric ? kRightAligned : kCentred;
}

CString CPrintDialogBase::GetMessageText() const
{
    CString text;
    m_message.GetWindowText(text);
    text.Trim();
    return text;
}

CRect CPrintDialogBase::LayOutShared(int extraRowsHeight)
{
    CRect client;
    GetClientRect(&client);
    const int right = client.right - kMargin, bottom = client.bottom - kMargin;
    const CSize banner = SizeOf(m_banner);
    Place(m_banner, kMargin, kMargin, right, kMargin + banner.cy);
    const CSize cancel = SizeOf(m_cancel), print = SizeOf(m_print);
    Place(m_cancel, right - cancel.cx, bottom - cancel.cy, right, bottom);
    Place(m_print, right - cancel.cx - kMargin - print.cx, bottom - print.cy, right - cancel.cx - kMargin, bottom);
    // With a client area 800 wide and 600 high, a banner 64 high and a Cancel button 48 high, top
    // is 71, quarter is 200 and left is 205; the column returned is then (5, 71, 200, 542).
    const int top = kMargin + banner.cy + 2;
    const int quarter = client.Width() / 4;
    const int left = quarter + kMargin;
    int y = top + 3 + extraRowsHeight;
    const CSize setup = SizeOf(m_setupPrinter);
    Place(m_printerTitle, left, y, right - setup.cx - kMargin, y + 20);
    Place(m_setupPrinter, right - setup.cx, y, right, y + setup.cy);
    Place(m_printer, left, y + 22, right - setup.cx - kMargin, y + 48);
    // The row is as high as its taller part: the title with its list needs 48, so a set-up button
    // 40 high still advances y by 56.
    y += std::max(48, setup.cy) + 8;
    Place(m_signatureTitle, left, y, right, y + 20);
    Place(m_signature, left, y + 22, right, y + 50);
    y += 58;
    Place(m_messageTitle, left, y, right, y + 20);
    // The message takes the height left above the buttons, but at least 22, so in a very low
    // window it reaches into the button row instead of vanishing.
    Place(m_message, left, y + 22, right, std::max(y + 44, bottom - cancel.cy - kMargin));
    return CRect(kMargin, top, quarter, bottom - cancel.cy - kMargin);
}

BOOL CPrintDialogBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Only a changed printer and the set-up button are handled here; a derived dialog that
    // overrides this must pass on what it does not handle, or the printer choice is no longer
    // remembered.
    if (id == IDC_PRINTER && code == CBN_SELCHANGE) {
        OnPrinterChanged();
        return TRUE;
    }
    if (id == IDC_SETUP_PRINTER && code == BN_CLICKED) {
        OnSetupPrinter();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}
