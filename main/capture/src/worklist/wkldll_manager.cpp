/*
 * Imports worklist entries through a plug-in the user chooses and stores them in the worklist
 * database. ImportWorklistEntries rescans the plug-in folder, calls the chosen extension, has the
 * user confirm the entries, then converts and adds them one at a time. The plug-in returns a
 * linked chain that this code must free: as a whole when the import stops early, or entry by entry
 * while it is processed.
 */
#include "capture/wkldll_manager.h"

#include "capture/select_import_extension_dlg.h"
#include "capture/worklist_entry_dataset.h"
#include "capture/worklist_import_list_dlg.h"
#include "configuration/program_configuration.h"
#include "controls/processing_dialog.h"
#include "databases/worklist_database.h"
#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

void CWKLDLLManager::LoadExtensions() { LoadExtensionsFrom(theConfiguration.GetBinFolder()); }

void CWKLDLLManager::LoadExtensionsFrom(const char* folder) { ScanFolder(folder, "WKLDLL"); }

unsigned long CWKLDLLManager::ImportWorklistEntries(CWnd* parent)
{
    CWaitCursor wait;
    LoadExtensions();
    const int chosen = ChooseImportExtension<CSelectWKLExtensionDlg>(*this, parent);
    // No extension was chosen, so there is no chain to release yet.
    if (chosen < 0)
        return 0;
    const WKLDLLImportResult result = GetAt(chosen)->ImportWorklistEntries();
    // A count of 0 does not prove that the chain is empty, so first is released all the same.
    if (result.count == 0) {
        ReleaseWorklistEntries(result.first);
        return 0;
    }
    {
        CWorklistImportListDlg confirm(result, parent);
        if (confirm.DoModal() == IDCANCEL) {
            ReleaseWorklistEntries(result.first);
            return 0;
        }
    }
    COCTRLPProcessingDisplay display(parent ? parent->GetSafeHwnd() : nullptr);
    display.ShowDefault("Processing Imported Worklist Entries");
    unsigned long imported = 0;
    unsigned long number = 0;
    WKLDLLWorklistEntry* entry = result.first;
    // The chain sets the number of rounds; result.count only feeds the texts. With a count of 3
    // and two linked entries, the display stops at "2 of 3".
    while (entry) {
        CString text;
        text.Format("Processing Imported Entries\n%lu of %lu worklist entries processed", ++number,
                    static_cast<unsigned long>(result.count));
        display.SetText(text);
        {
            const Ko::Dicom::Dataset dataset = ConvertWorklistEntryToDataset(*entry);
            // An entry that cannot be converted or stored is left out of the count, and the loop
            // goes on with the next one.
            if (!!dataset && theWorklistDatabase.AddEntry(dataset))
                ++imported;
        }
        // The link has to be read before the entry that holds it is deleted.
        WKLDLLWorklistEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    OSPMessageBoxInfo(OSPTranslate("Import Patient List"), OSPTranslateFormat("%lu of the %lu records where imported.").GetString(),
                      imported, static_cast<unsigned long>(result.count));
    display.Close();
    return imported;
}

CWKLDLLManager& GetWKLDLLManager()
{
    static CWKLDLLManager manager;
    return manager;
}

}  // namespace qm::capture
