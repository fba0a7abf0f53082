// CPrefPageOtherExtension_EPLE: "External Patient List Extensions": the installed
// external patient list plug-ins ("*.EPLDLL"), each row opening its options.
#pragma once

#include "preferences/extension_list_page.h"

class CPrefPageOtherExtension_EPLE : public CPreferenceExtensionListPage {
public:
    static constexpr UINT IDD = 13113;
    static constexpr UINT IDC_EXTENSIONS = 1288;

    CPrefPageOtherExtension_EPLE();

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
