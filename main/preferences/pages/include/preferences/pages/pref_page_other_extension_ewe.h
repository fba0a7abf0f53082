// CPrefPageOtherExtension_EWE: "External Worklist Extensions": the installed
// external worklist plug-ins ("*.WKLDLL"), each row opening its options.
#pragma once

#include "preferences/extension_list_page.h"

class CPrefPageOtherExtension_EWE : public CPreferenceExtensionListPage {
public:
    static constexpr UINT IDD = 13114;
    static constexpr UINT IDC_EXTENSIONS = 1289;

    CPrefPageOtherExtension_EWE();

protected:
    void LoadExtensions() override;
    int GetExtensionCount() override;
    void* GetExtension(int index) override;
    void BuildImageList(COSPImageList* list) override;
    CString GetName(void* extension) override;
    CString GetDescription(void* extension) override;
    CString GetVersionText(void* extension) override;
    void DisplayOptions(void* extension) override;
};
