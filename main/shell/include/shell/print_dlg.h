// The printing the shell's dialogs ask for: the operator chooses a printer,
// then a report is printed on it. The printing library installs itself at
// start-up (InstallShellPrinting); with none installed there is no printer
// to choose, so the dialogs disable their Print buttons.
//
// Calls come from the user-interface thread.
#pragma once

#include <utility>
#include <vector>

#include "platform/afx.h"

class CWnd;

// A two-column report: title and header lines above, headed columns below,
// one page, printed as one document of the given name.
struct CShellColumnReport {
    CString documentName;
    CString title;
    std::vector<CString> headerLines;
    CString headings[2];
    std::vector<std::pair<CString, CString>> rows;
};

class IShellPrinting {
public:
    virtual ~IShellPrinting() = default;
    // Asks for a printer and prints; FALSE when cancelled or it failed (the
    // printing shows its own warnings).
    virtual BOOL PrintColumnReport(CWnd* owner, const CShellColumnReport& report) = 0;
};

// The installed printing; null when none is installed.
IShellPrinting* GetShellPrinting();
// Null removes it; the printing must outlive its installation.
void InstallShellPrinting(IShellPrinting* printing);
