// The worklist plug-ins ("*.WKLDLL" in the program folder) and the import
// command: the chosen plug-in's entries, confirmed by the operator, become
// modality worklist items in the worklist database.
#pragma once

#include "capture/extension_list.h"
#include "capture/wkldll_object.h"
#include "platform/afx.h"

class CWnd;

namespace qm::capture {

class CWKLDLLManager : public CExtensionList<CWKLDLLObject> {
public:
    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);

    // The import command; the number of entries stored (0 also when it
    // ended without a message). Every returned entry is released.
    unsigned long ImportWorklistEntries(CWnd* parent = nullptr);
};

CWKLDLLManager& GetWKLDLLManager();

}  // namespace qm::capture
