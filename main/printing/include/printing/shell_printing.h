// The shell's printing (shell/print_dlg.h) done by the printing library:
// the printer is chosen in the "Select Printer" dialog and the report is
// printed as a column report on it. InstallPrinting installs it.
#pragma once

#include "shell/print_dlg.h"

class COPPShellPrinting : public IShellPrinting {
public:
    BOOL PrintColumnReport(CWnd* owner, const CShellColumnReport& report) override;
};
