/*
 * Prints two kinds of report for the shell: a two-column table and pages of captioned images.
 * PrintColumnReport does everything in one call, from the print dialog to the end of the job. An
 * image report takes two steps: ChooseImageReportPrinter asks for a printer and checks that it
 * opens, then PrintImageReport takes that name and prints. Both kinds open the printer with the
 * device mode stored for its name in the setup manager.
 */
#include "printing/shell_printing.h"

#include "platform/ui/dc.h"
#include "printing/print_column_report.h"
#include "printing/print_dlg.h"
#include "printing/print_multiple_images.h"
#include "printing/printer_setup_manager.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

BOOL COPPShellPrinting::PrintColumnReport(CWnd* owner, const CShellColumnReport& report)
{
    COPPPrintDlg dialog(owner);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const CString printer = dialog.m_printerName;
    // A printer with no stored mode makes GetDevMode return null, so CreateDC gets no settings for
    // it.
    CDC dc;
    if (!dc.CreateDC("WINSPOOL", printer.GetString(), nullptr,
                     OPPPrinterSetupManager().GetDevMode(printer.GetString()))) {
        OSPMessageBoxWarning(OSPTranslate("Printer Error").GetString(), "%s",
                             OSPTranslate("Unable to open the selected printer.").GetString());
        return FALSE;
    }
    COPPPrintColumnReport columns;
    columns.Title = report.title;
    // The report's second and third lines: the header line and the introduction.
    if (!report.headerLines.empty())
        columns.HeaderLeft = report.headerLines[0];
    // The first header line went to HeaderLeft; the rest are joined with line breaks. Lines "A",
    // "B", "C" give the header "A" and the introduction "B", line break, "C".
    for (size_t i = 1; i < report.headerLines.size(); ++i) {
        if (!columns.Introduction.IsEmpty())
            columns.Introduction += "\n";
        columns.Introduction += report.headerLines[i];
    }
    columns.AddColumn(0, report.headings[0].GetString(), 0);
    columns.AddColumn(1, report.headings[1].GetString(), 0);
    for (size_t r = 0; r < report.rows.size(); ++r) {
        columns.SetCell(0, static_cast<int>(r), report.rows[r].first.GetString());
        columns.SetCell(1, static_cast<int>(r), report.rows[r].second.GetString());
    }
    // Every print job of the program carries its name.
    if (dc.StartDoc("QuillmossKRM") <= 0 || dc.StartPage() <= 0) {
        dc.AbortDoc();
        OSPMessageBoxWarning(OSPTranslate("Printer Error").GetString(), "%s",
                             OSPTranslate("Unable to start printing on the selected printer.").GetString());
        return FALSE;
    }
    // The job and its first page are already open here, so a failure has to abort the document
    // rather than just return.
    if (!columns.PrintReport(&dc)) {
        dc.AbortDoc();
        return FALSE;
    }
    // Closes the page still open after the report; it must come before EndDoc, whose result
    // decides whether the whole print counts as done.
    dc.EndPage();
    return dc.EndDoc() > 0;
}

namespace {

BOOL OpenPrinter(CDC& dc, const CString& printer)
{
    return dc.CreateDC("WINSPOOL", printer.GetString(), nullptr,
                       OPPPrinterSetupManager().GetDevMode(printer.GetString()));
}

}  // namespace

// The caller's printer name is written only on success; after a cancel or a printer that does not
// open it keeps its old value.
BOOL COPPShellPrinting::ChooseImageReportPrinter(CWnd* owner, CString& printer)
{
    COPPPrintDlg dialog(owner);
    INT_PTR answer = dialog.DoModal();
    // A negative answer means the dialog itself failed rather than being cancelled, so it is tried
    // once more. A second failure is treated like a cancel.
    if (answer < 0)
        answer = dialog.DoModal();
    if (answer != IDOK)
        return FALSE;
    // This context only tests that the printer opens. It ends with the function, and
    // PrintImageReport opens its own.
    CDC dc;
    if (!OpenPrinter(dc, dialog.m_printerName)) {
        OSPMessageBoxWarning(OSPTranslate("Print Error").GetString(), "%s",
                             OSPTranslate("Unable to create printer DC.  The information can not be printed.")
                                 .GetString());
        return FALSE;
    }
    printer = dialog.m_printerName;
    return TRUE;
}

BOOL COPPShellPrinting::PrintImageReport(const CString& printer, const CShellImageReport& report)
{
    CDC dc;
    if (!OpenPrinter(dc, printer)) {
        OSPMessageBoxWarning(OSPTranslate("Print Error").GetString(), "%s",
                             OSPTranslate("Unable to create printer DC.  The information can not be printed.")
                                 .GetString());
        return FALSE;
    }
    COPPPrintMultipleImages pages;
    // One margin, in inches, serves all four sides.
    pages.SetLeftMargin(report.marginInches);
    pages.SetRightMargin(report.marginInches);
    pages.SetTopMargin(report.marginInches);
    pages.SetBottomMargin(report.marginInches);
    pages.SetShrinkCommentFont(TRUE);
    pages.SetShrinkRowFonts(TRUE);
    pages.SetTitleLeft(report.headerLeft.GetString());
    pages.SetTitleRight(report.headerRight.GetString());
    pages.SetImagesPerPage(report.imagesPerPage);
    // The report keeps its images; they outlive this print.
    for (const CShellImageReportEntry& entry : report.entries) {
        // The returned entry ties the label and value lines below to this image, so they have to
        // be added before moving on to the next one.
        COPPPrintMultipleImagesImageEntry* added = pages.AddImage(entry.image.get(), entry.caption.GetString(), FALSE);
        for (const auto& [label, value] : entry.lines)
            pages.AddImageTaggedText(added, label.GetString(), value.GetString());
    }
    // Every print job of the program carries its name.
    return pages.Print(&dc, "QuillmossKRM");
}
