// COPPPrinterSetupManager: the settings the operator chose for each printer
// during this run, one device mode per printer name (exact, case-sensitive),
// loaded from the printer's defaults when the printer is first used and
// edited in the print set-up dialog. Nothing is written to disk.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/wnd.h"
#include "printing/printer_device_mode.h"

struct _OPPPrinterSetupEntry {
    std::shared_ptr<OPPDeviceMode> deviceMode;  // null until loaded
    char printerName[1024] = {};
};

class COPPPrinterSetupManager {
public:
    COPPPrinterSetupManager() = default;
    virtual ~COPPPrinterSetupManager() { RemoveAll(); }
    COPPPrinterSetupManager(const COPPPrinterSetupManager&) = delete;
    COPPPrinterSetupManager& operator=(const COPPPrinterSetupManager&) = delete;

    // Names of 1024 characters or more are kept cut to 1023.
    int FindOrAddPrinter(const char* name);
    // Tells the operator when the printer cannot be opened.
    BOOL LoadPrinterDefaults(int index, CWnd* owner);
    // Null when the printer was never loaded; never adds an entry.
    const OPPDeviceMode* GetDevMode(const char* name) const;
    // The print set-up dialog on the stored settings: OK keeps what the
    // operator chose, Cancel the settings as they were.
    BOOL SetupPrinter(const char* name, CWnd* owner);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const char* GetPrinterNameAt(int index) const { return m_entries.at(static_cast<size_t>(index)).printerName; }

private:
    std::vector<_OPPPrinterSetupEntry> m_entries;
};

// The program's setup manager.
COPPPrinterSetupManager& OPPPrinterSetupManager();
