// The external patient-list plug-ins ("*.EPLDLL" in the program folder) and
// the import command: the chosen plug-in's patients are added to, or update,
// the patients database.
#pragma once

#include "capture/extension_list.h"
#include "capture/import_extension_object.h"
#include "capture_sdk/epldll.h"
#include "platform/afx.h"

class CWnd;
struct _KRMPatientEntry;

namespace qm::capture {

class CEPLDLLObject : public CImportExtensionObject {
public:
    explicit CEPLDLLObject(const char* path);
    ~CEPLDLLObject() override;

    // All members zero when the file cannot be mounted or lacks the export.
    EPLDLLImportResult ImportPatients();

protected:
    void BindImportExports() override;
    void ClearImportExports() override;

private:
    EPLDLLImportProc m_import = nullptr;
};

class CEPLDLLManager : public CExtensionList<CEPLDLLObject> {
public:
    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);

    // The import command; the number of patients stored. Every returned
    // entry is released.
    unsigned long ImportPatients(CWnd* parent = nullptr);
};

CEPLDLLManager& GetEPLDLLManager();

// The patient record of an entry: every other field zero, the texts cut
// to their fields, the last-update time now.
void ConvertPatientListEntry(const EPLDLLPatientEntry& entry, _KRMPatientEntry& record);
void ReleasePatientEntries(EPLDLLPatientEntry* first);

}  // namespace qm::capture
