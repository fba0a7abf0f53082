// CPrefPageOtherExtension: "Image Storage And Transfer Extensions": the
// installed storage plug-ins ("*.ISTDLL"), and whether exported DICOM
// images are compressed.
#pragma once

#include "controls/image_check_box.h"
#include "preferences/extension_list_page.h"

// Fills a shared list page through overrides that load the extensions, hand them out by index and
// describe each one, and adds one check box with its own set-up and saving.
class CPrefPageOtherExtension : public CPreferenceExtensionListPage {
public:
    static constexpr UINT IDD = 200;
    static constexpr UINT IDC_EXTENSIONS = 1284;
    static constexpr UINT IDC_COMPRESS_EXPORTED = 1547;

    CPrefPageOtherExtension();

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;

protected:
    void CreateControls() override;
    // The extra 16 goes with the added check box; the extension pages without one don't override
    // this.
    int ExtraHeight() const override { return 16; }
    void OnSize(UINT type, int cx, int cy) override;

    void LoadExtensions() override;
    int GetExtensionCount() override;
    // The pointer is untyped, so the four overrides taking an extension must cast it to the type
    // returned here.
    void* GetExtension(int index) override;
    void BuildImageList(COSPImageList* list) override;
    CString GetName(void* extension) override;
    CString GetDescription(void* extension) override;
    CString GetVersionText(void* extension) override;
    void DisplayOptions(void* extension) override;

private:
    COCTRLPCheckBox m_compressExported;
};
