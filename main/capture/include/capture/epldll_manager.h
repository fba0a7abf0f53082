// The external patient-list plug-ins ("*.EPLDLL" in the program folder) and
// the import command: the chosen plug-in's patients are added to, or update,
// the patients database.
#pragma once

#include <memory>
#include <vector>

#include "capture/import_extension_object.h"
#include "capture_sdk/epldll.h"
#include "platform/afx.h"

class COSPImageList;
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

class CEPLDLLManager {
public:
    CEPLDLLManager() = default;
    virtual ~CEPLDLLManager();
    CEPLDLLManager(const CEPLDLLManager&) = delete;
    CEPLDLLManager& operator=(const CEPLDLLManager&) = delete;

    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);
    void UnloadAll();
    int GetCount() const { return static_cast<int>(m_extensions.size()); }
    CEPLDLLObject* GetAt(int index) const { return m_extensions[static_cast<size_t>(index)].get(); }
    // The selection dialog's icons: image 0 the program's plug-in picture,
    // then one per plug-in in array order.
    void BuildImageList(COSPImageList* list) const;
    int GetPosition(const CEPLDLLObject* extension) const;

    // The import command; the number of patients stored. Every returned
    // entry is released.
    unsigned long ImportPatients(CWnd* parent = nullptr);

private:
    std::vector<std::unique_ptr<CEPLDLLObject>> m_extensions;
};

CEPLDLLManager& GetEPLDLLManager();

// The patient record of an entry: every other field zero, the texts cut
// to their fields, the last-update time now.
void ConvertPatientListEntry(const EPLDLLPatientEntry& entry, _KRMPatientEntry& record);
void ReleasePatientEntries(EPLDLLPatientEntry* first);

}  // namespace qm::capture
