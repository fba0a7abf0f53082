// CPrefPageImagingExt_IXList: "Imaging Extensions": the installed capture
// plug-ins ("*.IXDLL") under a row per kind of device, switched-off and
// unloadable ones under one row of their own; pressing a plug-in's row opens
// its options. Stores nothing.
#pragma once

#include <vector>

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "controls/tree_view.h"
#include "utility_ui/image_list.h"

// One kind of capture device, as the plug-ins report it.
struct _IXDLLTypeDefinition {
    int32_t type;
    CString name;
};

class CPrefPageImagingExt_IXList : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13111;
    static constexpr UINT IDC_NOTE = 1106;
    static constexpr UINT IDC_EXTENSIONS = 1107;

    CPrefPageImagingExt_IXList();
    ~CPrefPageImagingExt_IXList() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override { return TRUE; }
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL DestroyWindow() override;

    COCTRLPTreeViewCtrl& GetTree() { return m_tree; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillTree();
    void FillCategory(HTREEITEM row, int32_t type);
    void ShowLoadedColumns(HTREEITEM row);
    void OnRowPressed();

    COCTRLPColorStatic m_note;
    COCTRLPTreeViewCtrl m_tree;
    COSPImageList m_icons;
    std::vector<_IXDLLTypeDefinition> m_types;
};
