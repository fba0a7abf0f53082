/*
 * Binds the import functions of one worklist plug-in, calls them and frees the entry chains they
 * return.
 */
#include "capture/wkldll_object.h"

namespace qm::capture {

CWKLDLLObject::CWKLDLLObject(const char* path) : CImportExtensionObject(path, "WKLDLL", kWKLDLLMountTexts) {}

CWKLDLLObject::~CWKLDLLObject() = default;

void CWKLDLLObject::BindImportExports()
{
    m_import = reinterpret_cast<WKLDLLImportProc>(BindExport("ImportWorklistEntries"));
    m_importEx = BindExport("ImportWorklistEntriesEx");
}

void CWKLDLLObject::ClearImportExports()
{
    m_import = nullptr;
    m_importEx = nullptr;
}

WKLDLLImportResult CWKLDLLObject::ImportWorklistEntries()
{
    // A failed mount or an absent export gives an empty result, which callers see as nothing
    // imported.
    if (!Mount() || !m_import)
        return WKLDLLImportResult{};
    return m_import();
}

// Accepts null. Entries are freed one by one with delete, so a plug-in must have allocated each
// with a matching new.
void ReleaseWorklistEntries(WKLDLLWorklistEntry* first)
{
    while (first) {
        WKLDLLWorklistEntry* next = first->next;
        delete first;
        first = next;
    }
}

}  // namespace qm::capture
