// The printing the shell's dialogs ask for: the operator chooses a printer,
// then a report is printed on it. The printing library installs itself at
// start-up (InstallShellPrinting); with none installed there is no printer
// to choose, so the dialogs disable their Print buttons.
//
// Calls come from the user-interface thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/afx.h"

class COIPImage;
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

// Pages of images, a few to a page under a header: each with its caption
// and label and value lines beside it.
struct CShellImageReportEntry {
    std::shared_ptr<COIPImage> image;
    CString caption;
    std::vector<std::pair<CString, CString>> lines;
};
struct CShellImageReport {
    CString documentName;
    CString headerLeft;
    CString headerRight;  // may hold "<PAGEOFPAGE>"
    unsigned long imagesPerPage = 4;
    double marginInches = 0.25;
    std::vector<CShellImageReportEntry> entries;
};

class IShellPrinting {
public:
    virtual ~IShellPrinting() = default;
    // Asks for a printer and prints; FALSE when cancelled or it failed (the
    // printing shows its own warnings).
    virtual BOOL PrintColumnReport(CWnd* owner, const CShellColumnReport& report) = 0;
    // Asks for the printer of a report filled later: FALSE when cancelled,
    // or when the printer cannot be opened (after a warning).
    virtual BOOL ChooseImageReportPrinter(CWnd* owner, CString& printer) = 0;
    // Prints the report on the printer chosen; FALSE when it failed.
    virtual BOOL PrintImageReport(const CString& printer, const CShellImageReport& report) = 0;
};

// The installed printing; null when none is installed.
IShellPrinting* GetShellPrinting();
// Null removes it; the printing must outlive its installation.
void InstallShellPrinting(IShellPrinting* printing);
