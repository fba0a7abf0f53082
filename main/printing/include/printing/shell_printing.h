// The shell's printing (shell/print_dlg.h) done by the printing library:
// the printer is chosen in the "Select Printer" dialog and the report is
// printed as a column report or as multiple-image pages on it. InstallPrinting installs it.
#pragma once

#include "shell/print_dlg.h"

class COPPShellPrinting : public IShellPrinting {
public:
    BOOL PrintColumnReport(CWnd* owner, const CShellColumnReport& report) override;
    // The multiple-image page, with title and tagged-text font fitting.
    BOOL ChooseImageReportPrinter(CWnd* owner, CString& printer) override;
    BOOL PrintImageReport(const CString& printer, const CShellImageReport& report) override;
};
