/*
 * Builds, styles, fills and lays out the controls that the DICOM print dialogs share, and carries
 * the way from a chosen printer to a printed film. The combo box rows carry printer pointers as
 * item data; OnPrinterChanged turns the current row into m_selectedPrinter, the entry in the
 * global list, and m_workingPrinter, a copy that Setup Printer may alter. Printing and the
 * configuration text both use the copy. A derived dialog creates the controls first, then styles
 * them, fills the printers and calls OnPrinterChanged itself, because until then no printer is
 * selected.
 */
#include "print_dialogs/print_dicom_dialog_base.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_client/print_job.h"
#include "dicom_client/print_server_definition_dlg.h"
#include "dicom_client/print_server_list.h"
#include "dicom_client/service_runners.h"
#include "print_refusal.h"
#include "shell/program_globals.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

#include "child_placement.h"

using namespace qm::printing;

namespace {

constexpr COLORREF kPrintDicomDialogBaseLightGrey = 0xC0C0C0;
constexpr int kPrintDicomDialogBaseMargin = 5;

// Widens the pointer to 64 bits so that 32-bit and 64-bit builds store and compare the same kind
// of item data. Zero is left free to mean "no printer", since the address of a list entry is not
// null.
uint64_t ValueOf(const CKoDicomPrintServerEntry* printer) { return reinterpret_cast<uintptr_t>(printer); }

}  // namespace

CPrintDicomDialogBase::CPrintDicomDialogBase(UINT templateId, CWnd* parent) : COCTRLPDialog(templateId, parent)
{
    // The thick frame makes the dialog resizable, so the positions given at creation hold only
    // until LayOutShared places the controls again.
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

// The rectangles matter mostly for their sizes: LayOutShared later reads the heights and widths of
// the banner and the buttons back from the windows. With left 205 and right 795, Print spans 465
// to 630 and Cancel 635 to 795, so they keep widths of 165 and 160 at every dialog size.
void CPrintDicomDialogBase::CreateSharedControls(int left, int right)
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD push = child | WS_TABSTOP;
    m_banner.Create("", child, CRect(5, 5, right, 69), this, IDC_BANNER);
    m_printerTitle.Create("Printer:", child, CRect(left, 74, right, 94), this, IDC_PRINTER_TITLE);
    m_printer.Create(push | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(left, 96, right - 190, 400), this, IDC_PRINTER);
    m_setupPrinter.Create("Setup Printer", push, CRect(right - 185, 90, right, 130), this, IDC_SETUP_PRINTER);
    m_configuration.Create("Static", child, CRect(left, 140, right, 390), this, IDC_CONFIGURATION);
    // Print and Cancel carry the standard ids, so that a click, Enter or Escape ends in the
    // dialog's OnOK or OnCancel without a case in OnCommand.
    m_print.Create("Print", push | BS_DEFPUSHBUTTON, CRect(right - 330, 400, right - 165, 448), this, IDOK);
    m_cancel.Create("Cancel", push, CRect(right - 160, 400, right, 448), this, IDCANCEL);
}

void CPrintDicomDialogBase::StyleSharedControls()
{
    StyleInformationBox(&m_banner);
    StyleTitleStatic(&m_printerTitle, FALSE, TRUE, 0);
    StyleNormalStatic(&m_configuration, FALSE, FALSE);
    StyleHelpButton(&m_print, 165, kPrintDicomDialogBaseLightGrey, OSPTranslate("Print the image to the selected printer."), FALSE,
                    kPrintDicomDialogBaseLightGrey);
    StyleHelpButton(&m_cancel, 147, kPrintDicomDialogBaseLightGrey, OSPTranslate("Return without printing the image."), FALSE, kPrintDicomDialogBaseLightGrey);
    StyleHelpButton(&m_setupPrinter, 13022, kPrintDicomDialogBaseLightGrey, OSPTranslate("Sets up how the printer will print the image."),
                    FALSE, kPrintDicomDialogBaseLightGrey);
    // A log set before the dialog opens is kept; otherwise the global communication log is used.
    // PrintDatasetFilm passes m_log on as it is, so this has to run before the first film.
    if (!m_log)
        m_log = &theDicomCommunicationLog();
}

// Rebuilds the rows from the global printer list and picks the remembered one. It only sets the
// row: m_selectedPrinter and the configuration text follow when the caller runs OnPrinterChanged.
void CPrintDicomDialogBase::FillDicomPrinters()
{
    m_printer.ResetContent();
    m_printer.SetWordWrap(TRUE);
    m_printer.SetStacked(TRUE);
    DicomPrintServerList& printers = theDicomPrintServers();
    for (int i = 0; i < printers.GetCount(); ++i) {
        const CKoDicomPrintServerEntry* printer = printers.GetAt(i);
        CString details;
        details.Format(OSPTranslateFormat("Image Scheme: %s\nMedium: %s\nFormat: %s\nOrientation: %s\nFilm Size: %s"),
                       FormatPrintableTypes(printer->m_printableTypes).GetString(), printer->m_medium.GetString(),
                       printer->m_displayFormat.GetString(), printer->m_orientation.GetString(),
                       printer->m_filmSize.GetString());
        const int item = m_printer.AddItem(printer->m_name, details);
        // The setter takes the pointer as two 32-bit halves. A value of 0x123456780 is stored as
        // low 0x23456780 and high 0x1, and GetItemData64 gives it back whole.
        const uint64_t value = ValueOf(printer);
        m_printer.SetItemData64(item, static_cast<DWORD>(value), static_cast<DWORD>(value >> 32));
    }
    // An empty list still gets one row that explains itself. Its data of zero matches no printer,
    // so OnPrinterChanged leaves m_selectedPrinter null and WarnWithoutPrinter refuses to print.
    if (printers.GetCount() == 0) {
        const int item = m_printer.AddItem(OSPTranslate(kNoPrintersEntry),
                                           OSPTranslate("There are currently no DICOM printers defined."));
        m_printer.SetItemData64(item, 0, 0);
    }
    const CString last = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_lastDicomPrinter; });
    // An empty remembered name is not searched for. That case and a name that is no longer found
    // both fall back to row 0.
    const int remembered = last.IsEmpty() ? -1 : m_printer.FindString(0, last);
    m_printer.SetCurSel(remembered >= 0 ? remembered : 0);
}

// Makes the current row the selected printer and starts a new working copy from it. Without a
// match it returns early with m_selectedPrinter null, which is what the print and setup paths
// test; the working copy is then left as it was.
void CPrintDicomDialogBase::OnPrinterChanged()
{
    const int item = m_printer.GetCurSel();
    const uint64_t value = item >= 0 ? m_printer.GetItemData64(item) : 0;
    // The value is a printer of the list only while the list holds it: the
    // pointer is looked up again rather than trusted.
    m_selectedPrinter = nullptr;
    DicomPrintServerList& printers = theDicomPrintServers();
    // The test for zero skips the search for the placeholder row and for an empty selection.
    for (int i = 0; i < printers.GetCount() && value != 0; ++i)
        if (ValueOf(printers.GetAt(i)) == value)
            m_selectedPrinter = printers.GetAt(i);
    if (!m_selectedPrinter)
        return;
    // The copy keeps changes from Setup Printer within this dialog: the list entry is untouched,
    // and choosing a printer again discards them.
    m_workingPrinter = *m_selectedPrinter;
    ShowPrinterConfiguration();
}

// Builds the text one line at a time from translated formats. Each translation must keep its
// single %s or %lu, because the value is passed as a variadic argument that the compiler cannot
// check against it.
CString CPrintDicomDialogBase::FormatPrinterConfiguration(const CKoDicomPrintServerEntry& printer)
{
    CString text;
    auto add = [&text](const char* format, const CString& value) {
        CString line;
        line.Format(OSPTranslateFormat(format), value.GetString());
        text += line + "\n";
    };
    auto addNumber = [&text](const char* format, uint32_t value) {
        CString line;
        // The cast matches %lu exactly; a uint32_t passed as it is need not have the type that the
        // format expects.
        line.Format(OSPTranslateFormat(format), static_cast<unsigned long>(value));
        text += line + "\n";
    };
    add("%s Current Configuration: ", printer.m_name);
    text += "\n";
    add("   Server AE: '%s'", printer.m_serverAeTitle);
    add("      IP: %s", printer.m_host);
    addNumber("      Port: %lu", printer.m_port);
    add("   Client AE: '%s'", printer.m_clientAeTitle);
    text += "\n";
    add("   Print Scheme: %s", FormatPrintableTypes(printer.m_printableTypes));
    add("   Destination: %s", printer.m_destination);
    add("   Medium: %s", printer.m_medium);
    addNumber("   Copies: %lu", printer.m_copies);
    add("   Priority: %s", printer.m_priority);
    add("   Format: %s", printer.m_displayFormat);
    add("   Orientation: %s", printer.m_orientation);
    add("   Film Size: %s", printer.m_filmSize);
    add("   Magnification: %s", printer.m_magnification);
    add("   Trim: %s", printer.m_trim);
    add("   Resolution: %s", printer.m_resolution);
    add("   Polarity: %s", printer.m_polarity);
    add("   DecimateCrop: %s", printer.m_decimateCrop);
    // Each helper ends its line with a newline, so the last one is removed to leave no blank line
    // at the end.
    text.TrimRight("\n");
    return text;
}

void CPrintDicomDialogBase::ShowPrinterConfiguration()
{
    // Shows the working copy and not the list entry, so settings changed in Setup Printer appear
    // at once.
    m_configuration.SetWindowText(FormatPrinterConfiguration(m_workingPrinter));
    m_configuration.UpdateWindow();
}

// TRUE means that printing must stop, and the operator has been told why. On FALSE the printer's
// name has been stored as the one to preselect next time; this happens before any film is sent, so
// it holds even when the print then fails.
BOOL CPrintDicomDialogBase::WarnWithoutPrinter()
{
    if (!m_selectedPrinter) {
        OSPMessageBoxWarning(OSPTranslate("DICOM Print"), "%s",
                             OSPTranslate("No DICOM printer selected.  Please select a DICOM printer and then retry "
                                          "the operation.")
                                 .GetString());
        return TRUE;
    }
    const CString name = m_selectedPrinter->m_name;
    theConfiguration.Change([&name](CProgramConfigurationFields& f) { f.m_lastDicomPrinter = name; });
    return FALSE;
}

void CPrintDicomDialogBase::OnSetupPrinter()
{
    if (!m_selectedPrinter) {
        OSPMessageBoxWarning(OSPTranslate("DICOM Print"), "%s",
                             OSPTranslate("No DICOM printer selected.  Please select a DICOM printer and then retry "
                                          "the operation.")
                                 .GetString());
        return;
    }
    CPrintServerDefinitionDlg setup(this);
    // The setup dialog edits its own copy. Cancel drops that copy, and any other answer makes it
    // the working printer for the films that follow.
    setup.m_printer = m_workingPrinter;
    setup.m_readOnly = TRUE;
    if (setup.DoModal() == IDCANCEL)
        return;
    m_workingPrinter = setup.m_printer;
    ShowPrinterConfiguration();
}

// Returns 0 without contacting the printer when no job could be built from the image. Otherwise it
// returns the result of DicomPrint, where the callers take 1 as printed and other nonzero values
// as a refused film that OSPLastError describes.
int CPrintDicomDialogBase::PrintDatasetFilm(const Ko::Dicom::Dataset& image)
{
    const Ko::Dicom::Dataset job = DicomPrintImages(&m_workingPrinter, image, m_log);
    if (!job || job.GetCount() == 0)
        return 0;
    Ko::Dicom::Dataset reply;
    const int result = DicomPrint(&m_workingPrinter, job, reply, m_log, nullptr, kAutoCloseWindow);
    // The runner's text names only the status; the operator needs the
    // object and the setting the printer refused.
    if (result != 1) {
        // The more exact description replaces the runner's text only when there is one; an empty
        // description leaves OSPLastError as the runner set it.
        const CString refusal = DescribePrintRefusal(reply, job);
        if (!refusal.IsEmpty())
            OSPLastError = refusal;
    }
    return result;
}

// Places the shared controls for the current client size and returns the area at the left that the
// derived dialog may fill. For a client of 800 by 500 with a banner 64 high and buttons 48 high,
// right is 795, bottom 495, top 71 and left 205. The returned rectangle is then 5, 71, 200, 442.
CRect CPrintDicomDialogBase::LayOutShared(int extraRowsHeight)
{
    CRect client;
    GetClientRect(&client);
    const int right = client.right - kPrintDicomDialogBaseMargin, bottom = client.bottom - kPrintDicomDialogBaseMargin;
    const CSize banner = SizeOf(m_banner);
    Place(m_banner, kPrintDicomDialogBaseMargin, kPrintDicomDialogBaseMargin, right, kPrintDicomDialogBaseMargin + banner.cy);
    const CSize cancel = SizeOf(m_cancel), print = SizeOf(m_print);
    Place(m_cancel, right - cancel.cx, bottom - cancel.cy, right, bottom);
    Place(m_print, right - cancel.cx - kPrintDicomDialogBaseMargin - print.cx, bottom - print.cy, right - cancel.cx - kPrintDicomDialogBaseMargin, bottom);
    const int top = kPrintDicomDialogBaseMargin + banner.cy + 2;
    const int quarter = client.Width() / 4;
    const int left = quarter + kPrintDicomDialogBaseMargin;
    // Room for rows of the derived dialog opens between the banner and the printer title. With the
    // banner 64 high, y is 74 without extra rows and 178 with 104 pixels of them.
    int y = top + 3 + extraRowsHeight;
    const CSize setup = SizeOf(m_setupPrinter);
    Place(m_printerTitle, left, y, right, y + 20);
    Place(m_printer, left, y + 22, right, y + 48);
    y += 56;
    Place(m_setupPrinter, left, y, left + setup.cx, y + setup.cy);
    // The configuration runs from beside Setup Printer to the right margin
    // and down to just above the buttons.
    Place(m_configuration, left + setup.cx + 10, y, right, bottom - cancel.cy - kPrintDicomDialogBaseMargin);
    return CRect(kPrintDicomDialogBaseMargin, top, quarter, bottom - cancel.cy - kPrintDicomDialogBaseMargin);
}

BOOL CPrintDicomDialogBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_PRINTER && code == CBN_SELCHANGE) {
        OnPrinterChanged();
        return TRUE;
    }
    if (id == IDC_SETUP_PRINTER && code == BN_CLICKED) {
        OnSetupPrinter();
        return TRUE;
    }
    // Everything else goes to the base class, including the clicks on Print and Cancel.
    return COCTRLPDialog::OnCommand(wParam, lParam);
}
