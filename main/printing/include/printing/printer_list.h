// COPPPrinterList: the printers the system offers (the print queues CUPS
// lists), the system's default printer, and a combo box filled with them.
// The program has one list; it is enumerated on first use and again only on
// Refresh.
#pragma once

#include "platform/afx.h"
#include "platform/ui/combo_box.h"

class COPPPrinterList {
public:
    COPPPrinterList() = default;
    virtual ~COPPPrinterList() = default;

    // Re-enumerates; tells the operator when no printer is found.
    void Refresh();
    BOOL IsRefreshed() const { return m_refreshed; }
    int GetCount() const { return static_cast<int>(m_names.GetSize()); }
    // Out of range: the first printer's name; empty for an empty list.
    CString GetPrinterName(int index) const;
    // Empty when there is none.
    static CString GetDefaultPrinterName();
    // Every name with its list index as item data; selects the named printer
    // (the default one for an empty name), else item 0.
    void FillComboBox(CComboBox* combo, const char* select);

private:
    CStringArray m_names;
    BOOL m_refreshed = FALSE;
};

// The program's printer list.
COPPPrinterList& OPPPrinterList();
