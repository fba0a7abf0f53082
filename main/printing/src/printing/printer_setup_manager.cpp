/*
 * Remembers one device mode per printer name for the life of the program. An entry starts without
 * a mode; LoadPrinterDefaults fills it from the system, SetupPrinter lets the user change it in a
 * print dialog, and GetDevMode hands it to code that opens a printer.
 */
#include "printing/printer_setup_manager.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>

#include "platform/ui/modal_stacking.h"
#include "printing/printer_qt.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

void SetupError(const char* text)
{
    OSPMessageBoxWarning(OSPTranslate("Printer Setup Error").GetString(), "%s", OSPTranslate(text).GetString());
}

}  // namespace

COPPPrinterSetupManager& OPPPrinterSetupManager()
{
    static COPPPrinterSetupManager manager;
    return manager;
}

// A null name counts as the empty string, so it gets an entry of its own.
int COPPPrinterSetupManager::FindOrAddPrinter(const char* name)
{
    const char* text = name != nullptr ? name : "";
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (std::strcmp(m_entries[i].printerName, text) == 0)
            return static_cast<int>(i);
    }
    _OPPPrinterSetupEntry entry;
    std::strncpy(entry.printerName, text, sizeof entry.printerName - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    entry.printerName[sizeof entry.printerName - 1] = '\0';
    m_entries.push_back(entry);
    return static_cast<int>(m_entries.size() - 1);
}

// A mode already present is left alone, so settings the user chose in SetupPrinter survive later
// calls.
BOOL COPPPrinterSetupManager::LoadPrinterDefaults(int index, CWnd* /*owner*/)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    _OPPPrinterSetupEntry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.deviceMode)
        return TRUE;
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromUtf8(entry.printerName));
    if (info.isNull() || entry.printerName[0] == '\0') {
        SetupError("Unable to setup printer.  The operating system returned an error for the specified printer.");
        return FALSE;
    }
    entry.deviceMode = std::make_shared<OPPDeviceMode>(qm::printing::DefaultDeviceMode(info));
    return TRUE;
}

// Returns null both for an unknown name and for an entry whose defaults have not been loaded. The
// entry keeps ownership, so the pointer must not be held across RemoveAll.
const OPPDeviceMode* COPPPrinterSetupManager::GetDevMode(const char* name) const
{
    const char* text = name != nullptr ? name : "";
    for (const _OPPPrinterSetupEntry& entry : m_entries) {
        if (std::strcmp(entry.printerName, text) == 0)
            return entry.deviceMode.get();
    }
    return nullptr;
}

// FALSE means that no defaults could be loaded; cancelling the dialog leaves the stored mode as it
// was and still returns TRUE.
BOOL COPPPrinterSetupManager::SetupPrinter(const char* name, CWnd* owner)
{
    const int index = FindOrAddPrinter(name);
    if (!m_entries[static_cast<size_t>(index)].deviceMode && !LoadPrinterDefaults(index, owner))
        return FALSE;
    _OPPPrinterSetupEntry& entry = m_entries[static_cast<size_t>(index)];
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromUtf8(entry.printerName));
    qm::platform::ui::ApplyPrinterSettings(printer, *entry.deviceMode);
    QPrintDialog dialog(&printer, owner != nullptr ? owner->GetWidget() : nullptr);
    dialog.setWindowTitle(OSPTranslate("Print Setup").GetString());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    qm::platform::ui::KeepModalAboveStayOnTopWindows(&dialog);
    // Accepted settings overwrite the existing mode object in place, so a pointer obtained earlier
    // from GetDevMode sees them too.
    if (dialog.exec() == QDialog::Accepted)
        *entry.deviceMode = qm::platform::ui::PrinterSettingsOf(printer);
    return TRUE;
}

void COPPPrinterSetupManager::RemoveAll() { m_entries.clear(); }
