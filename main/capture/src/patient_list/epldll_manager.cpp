/*
 * Imports patients from an external list through a plug-in chosen by the user. The manager scans
 * the program's folder, calls the chosen plug-in and receives a linked list of entries; each one
 * is converted to a database record, added or updated, and then deleted. The plug-in hands over
 * ownership of the list, so the host must free each node exactly once.
 */
#include "capture/epldll_manager.h"

#include <cstring>

#include "capture/plugin_texts.h"
#include "capture/select_import_extension_dlg.h"
#include "configuration/program_configuration.h"
#include "controls/processing_dialog.h"
#include "databases/patients_database.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

// At most size - 1 characters and the terminator.
void CopyField(char* target, size_t size, const CString& text)
{
    // size must be at least 1; with 0 the subtraction would wrap around and nothing would be cut.
    const size_t length = std::min(static_cast<size_t>(text.GetLength()), size - 1);
    std::memcpy(target, text.GetString(), length);
    target[length] = 0;
}

}  // namespace

CEPLDLLObject::CEPLDLLObject(const char* path) : CImportExtensionObject(path, "EPLDLL", kEPLDLLMountTexts) {}

CEPLDLLObject::~CEPLDLLObject() = default;

void CEPLDLLObject::BindImportExports()
{
    m_import = reinterpret_cast<EPLDLLImportProc>(BindExport("ImportPatients"));
}

void CEPLDLLObject::ClearImportExports() { m_import = nullptr; }

EPLDLLImportResult CEPLDLLObject::ImportPatients()
{
    // A plug-in that fails to mount or lacks the export yields a value-initialised result rather
    // than an error.
    if (!Mount() || !m_import)
        return EPLDLLImportResult{};
    return m_import();
}

void ConvertPatientListEntry(const EPLDLLPatientEntry& entry, _KRMPatientEntry& record)
{
    // Fields not filled below, and the bytes behind each text, are then zero.
    std::memset(&record, 0, sizeof(record));
    CopyField(record.patientId, sizeof(record.patientId), FieldText(entry.patientId));
    CString name;
    // Last and first name are joined with the DICOM separator and put in capitals: "Doe" and
    // "Jane" give "DOE^JANE". An overlong name is cut by CopyField.
    name.Format("%s^%s", FieldText(entry.lastName).GetString(), FieldText(entry.firstName).GetString());
    name.MakeUpper();
    CopyField(record.patientName, sizeof(record.patientName), name);
    record.birthDate = entry.birthDate;
    CopyField(record.otherPatientIds, sizeof(record.otherPatientIds), FieldText(entry.otherPatientIds));
    CopyField(record.sex, sizeof(record.sex), FieldText(entry.sex));
    record.lastAccessed = COleDateTime::GetCurrentTime().m_dt;
}

void ReleasePatientEntries(EPLDLLPatientEntry* first)
{
    while (first) {
        // The link is read before the node is deleted, as it is gone afterwards. A null list is
        // fine.
        EPLDLLPatientEntry* next = first->next;
        delete first;
        first = next;
    }
}

void CEPLDLLManager::LoadExtensions() { LoadExtensionsFrom(theConfiguration.GetBinFolder()); }

void CEPLDLLManager::LoadExtensionsFrom(const char* folder) { ScanFolder(folder, "EPLDLL"); }

unsigned long CEPLDLLManager::ImportPatients(CWnd* parent)
{
    CWaitCursor wait;
    LoadExtensions();
    const int chosen = ChooseImportExtension<CSelectEPLExtensionDlg>(*this, parent);
    // A negative index means no plug-in was chosen; nothing has been imported or allocated yet.
    if (chosen < 0)
        return 0;
    const EPLDLLImportResult result = GetAt(chosen)->ImportPatients();
    COCTRLPProcessingDisplay display(parent ? parent->GetSafeHwnd() : nullptr);
    display.ShowDefault(OSPTranslate("Processing Imported Patients"));
    unsigned long imported = 0;
    unsigned long number = 0;
    EPLDLLPatientEntry* entry = result.first;
    // The links decide when the loop ends; result.count serves only for the progress and closing
    // texts.
    while (entry) {
        CString text;
        text.Format(OSPTranslateFormat("Processing Imported Patients\n%lu of %lu patient processed").GetString(),
                    ++number, static_cast<unsigned long>(result.count));
        display.SetText(text);
        _KRMPatientEntry record;
        ConvertPatientListEntry(*entry, record);
        // Only records the database accepted are counted, so the number returned can be lower than
        // the number processed.
        if (thePatientsDatabase.AddOrUpdatePatient(&record))
            ++imported;
        EPLDLLPatientEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    OSPMessageBoxInfo(OSPTranslate("Import Patient List"),
                      OSPTranslateFormat("%lu of the %lu records where imported.").GetString(), imported,
                      static_cast<unsigned long>(result.count));
    display.Close();
    return imported;
}

CEPLDLLManager& GetEPLDLLManager()
{
    static CEPLDLLManager manager;
    return manager;
}

}  // namespace qm::capture
