// One worklist plug-in file ("*.WKLDLL"): the shared import plug-in object
// with the worklist import bound.
#pragma once

#include "capture/import_extension_object.h"
#include "capture_sdk/wkldll.h"

namespace qm::capture {

class CWKLDLLObject : public CImportExtensionObject {
public:
    explicit CWKLDLLObject(const char* path);
    ~CWKLDLLObject() override;

    // All members zero when the file cannot be mounted or lacks the export.
    // The chain returned belongs to the caller (ReleaseWorklistEntries).
    WKLDLLImportResult ImportWorklistEntries();

protected:
    void BindImportExports() override;
    void ClearImportExports() override;

private:
    WKLDLLImportProc m_import = nullptr;
    FARPROC m_importEx = nullptr;  // bound, never called
};

// Releases every entry of a chain with the global delete.
void ReleaseWorklistEntries(WKLDLLWorklistEntry* first);

}  // namespace qm::capture
