// The worklist plug-ins ("*.WKLDLL" in the program folder) and the import
// command: the chosen plug-in's entries, confirmed by the operator, become
// modality worklist items in the worklist database.
#pragma once

#include <memory>
#include <vector>

#include "capture/wkldll_object.h"
#include "platform/afx.h"

class COSPImageList;
class CWnd;

namespace qm::capture {

class CWKLDLLManager {
public:
    CWKLDLLManager() = default;
    virtual ~CWKLDLLManager();
    CWKLDLLManager(const CWKLDLLManager&) = delete;
    CWKLDLLManager& operator=(const CWKLDLLManager&) = delete;

    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);
    void UnloadAll();
    int GetCount() const { return static_cast<int>(m_extensions.size()); }
    CWKLDLLObject* GetAt(int index) const { return m_extensions[static_cast<size_t>(index)].get(); }
    // 1-based; -1 when not held.
    // The selection dialog's icons: image 0 the program's plug-in picture,
    // then one per plug-in in array order.
    void BuildImageList(COSPImageList* list) const;
    int GetPosition(const CWKLDLLObject* extension) const;

    // The import command; the number of entries stored (0 also when it
    // ended without a message). Every returned entry is released.
    unsigned long ImportWorklistEntries(CWnd* parent = nullptr);

private:
    std::vector<std::unique_ptr<CWKLDLLObject>> m_extensions;
};

CWKLDLLManager& GetWKLDLLManager();

}  // namespace qm::capture
