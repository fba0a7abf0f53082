// CSelectCaptureDeviceDlg: the capture plug-in for a capture, in two groups
// (those that support the target modality, and the others), each a tree of
// device types with the plug-ins under them. When only one plug-in can be
// meant the dialog chooses it without showing; with none it warns and
// cancels.
#pragma once

#include "capture/ixdll_manager.h"
#include "controls/color_static.h"
#include "controls/tree_view.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

namespace qm::capture {

class CSelectCaptureDeviceDlg : public CDialog {
public:
    static constexpr UINT IDD = 184;
    static constexpr UINT IDC_PROMPT = 1021;
    static constexpr UINT IDC_COMPLIANT_HEADING = 1102;
    static constexpr UINT IDC_COMPLIANT_TREE = 1101;
    static constexpr UINT IDC_OTHER_HEADING = 1105;
    static constexpr UINT IDC_OTHER_TREE = 1103;
    static constexpr UINT IDC_CLICK_NOTE = 1008;
    static constexpr UINT IDC_NONE_INSTALLED = 1110;
    // A tree's press on a row (wParam the row, lParam the tree view).
    static constexpr UINT kTreePressed = 1357;

    explicit CSelectCaptureDeviceDlg(CIXDLLManager& manager, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    CString m_targetModality;
    CIXDLLObject* m_chosen = nullptr;

    const IXDLLObjectList& GetCompliant() const { return m_compliant; }
    const IXDLLObjectList& GetOthers() const { return m_others; }
    COCTRLPTreeViewCtrl& GetCompliantTree() { return m_compliantTree; }
    COCTRLPTreeViewCtrl& GetOtherTree() { return m_otherTree; }
    CButton& GetCancelButton() { return m_cancel; }
    CString GetPromptText() const;

protected:
    void CreateControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillTree(COCTRLPTreeViewCtrl& tree, const IXDLLObjectList& extensions);
    void OnTreePressed(COCTRLPTreeViewCtrl& tree, HTREEITEM row);

    CIXDLLManager& m_manager;
    IXDLLObjectList m_compliant, m_others;
    COCTRLPColorStatic m_prompt, m_compliantHeading, m_otherHeading, m_clickNote, m_noneInstalled;
    COCTRLPTreeViewCtrl m_compliantTree, m_otherTree;
    CButton m_cancel;
};

}  // namespace qm::capture
