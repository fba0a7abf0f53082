/*
 * Asks which imaging extension should do a capture and leaves the answer in m_chosen. The
 * manager's extensions are split into those that support the target modality and the others, each
 * shown in a tree grouped by extension type. When just one candidate exists and the configuration
 * allows it, it is taken without showing the choice. Tree rows carry a position counted from 1,
 * which OnTreePressed turns back into an extension; 0 marks a group row.
 */
#include "capture/select_capture_device_dlg.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

CSelectCaptureDeviceDlg::CSelectCaptureDeviceDlg(CIXDLLManager& manager, CWnd* parent)
    : CDialog(IDD, parent), m_manager(manager)
{
    SetTemplateCaption("Select Capture Device");
}

// The positions are fixed, not computed by a layout. OnInitDialog repeats some of these numbers
// when it moves a tree, so both places must change together.
void CSelectCaptureDeviceDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_prompt.Create("", child, CRect(10, 8, 790, 48), this, IDC_PROMPT);
    m_compliantHeading.Create("Modality Compliant Image Capture Options", child, CRect(10, 54, 790, 76), this,
                              IDC_COMPLIANT_HEADING);
    m_compliantTree.Create(child | WS_BORDER, CRect(10, 78, 790, 268), this, IDC_COMPLIANT_TREE);
    m_otherHeading.Create("Other Modality Image Capture Options", child, CRect(10, 276, 790, 298), this,
                          IDC_OTHER_HEADING);
    m_otherTree.Create(child | WS_BORDER, CRect(10, 300, 790, 490), this, IDC_OTHER_TREE);
    // Created without WS_VISIBLE, so it starts hidden.
    m_noneInstalled.Create("There are no imaging extensions installed.", WS_CHILD, CRect(10, 200, 790, 260), this,
                           IDC_NONE_INSTALLED);
    m_clickNote.Create("Click or tap on the imaging extension that should be used to acquire the images.", child,
                       CRect(10, 500, 660, 530), this, IDC_CLICK_NOTE);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(680, 498, 790, 530), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 800, 540, SWP_NOMOVE | SWP_NOZORDER);
}

// The translated text is itself the format string, so each translation must keep exactly one %s
// for the modality.
CString CSelectCaptureDeviceDlg::GetPromptText() const
{
    if (m_targetModality.IsEmpty())
        return OSPTranslate("Select the device that you wish to capture from.");
    CString text;
    text.Format(OSPTranslate("Select the device that you wish to capture from.\nTarget Modality: %s").GetString(),
                m_targetModality.GetString());
    return text;
}

// The target modality must be set before the dialog runs, as the prompt and both lists are derived
// from it here.
BOOL CSelectCaptureDeviceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (COCTRLPColorStatic* label : {&m_prompt, &m_compliantHeading, &m_otherHeading, &m_clickNote})
        StyleLabelStatic(label, FALSE, TRUE);
    m_noneInstalled.SetTextAndFont(OSPTranslate("There are no imaging extensions installed."), RGB(0, 0, 128), TRUE);
    // Has to precede the two queries below, which ask the manager for its extensions.
    m_manager.LoadExtensions();
    m_prompt.SetTextNow(GetPromptText());
    m_manager.GetExtensionsForModality(m_targetModality, m_compliant, TRUE);
    m_manager.GetExtensionsNotSupportingModality(m_targetModality, m_others, TRUE);
    if (m_compliant.empty() && m_others.empty()) {
        OSPMessageBoxWarning(OSPTranslate("No Imaging Extensions Found"), "%s",
                             OSPTranslate("Before you may capture images from this workstation, you must first "
                                          "install one or more image device extensions.")
                                 .GetString());
        // Ends the dialog during its own initialisation, so DoModal returns IDCANCEL and the trees
        // are not filled.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // "Automatically use appropriate imaging extensions when possible": the
    // one extension that can capture is taken without asking; switched off,
    // the operator always sees the choice.
    const bool onlyOne = m_compliant.size() == 1 || (m_compliant.empty() && m_others.size() == 1);
    if (onlyOne && theConfiguration.m_useAppropriateImagingExtensions != 0) {
        m_chosen = m_compliant.empty() ? m_others.front() : m_compliant.front();
        EndDialog(IDOK);
        return TRUE;
    }
    FillTree(m_compliantTree, m_compliant);
    FillTree(m_otherTree, m_others);
    const int compliantShow = m_compliant.empty() ? SW_HIDE : SW_SHOW;
    const int othersShow = m_others.empty() ? SW_HIDE : SW_SHOW;
    m_compliantHeading.ShowWindow(compliantShow);
    m_compliantTree.ShowWindow(compliantShow);
    m_otherHeading.ShowWindow(othersShow);
    m_otherTree.ShowWindow(othersShow);
    // A group alone fills the free height.
    if (m_compliant.empty()) {
        // MoveWindow takes width and height where CRect took right and bottom, hence 780 here for
        // a right edge of 790. The tree runs from 78 to 78 + 412 = 490, the bottom edge of the
        // lower tree when both are shown.
        m_otherHeading.MoveWindow(10, 54, 780, 22);
        m_otherTree.MoveWindow(10, 78, 780, 412);
    } else if (m_others.empty()) {
        m_compliantTree.MoveWindow(10, 78, 780, 412);
    }
    return TRUE;
}

// Builds two levels: a group for each type caption, and under it the extensions of that type. An
// extension that cannot give its type and caption is left out.
void CSelectCaptureDeviceDlg::FillTree(COCTRLPTreeViewCtrl& tree, const IXDLLObjectList& extensions)
{
    tree.ResetColumns();
    tree.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    const char* columns[] = {"Imaging Extension", "Description", "Version", "Supported Modalities",
                             "Supported Image Class UIDs"};
    for (int c = 0; c < 5; ++c)
        tree.InsertHeaderColumn(c, OSPTranslate(columns[c]), 0);
    tree.BeginUpdate();
    for (CIXDLLObject* extension : extensions) {
        int type = 0;
        CString caption;
        if (!extension->GetTypeAndDescription(type, caption))
            continue;
        HTREEITEM group = nullptr;
        // Looks for an existing group with the same caption, ignoring case, so that extensions of
        // one type share a group wherever they stand in the list.
        for (HTREEITEM node = tree.GetChildItem(TVI_ROOT); node; node = tree.GetNextSiblingItem(node))
            if (tree.GetItemText(node).CompareNoCase(caption) == 0)
                group = node;
        if (!group) {
            group = tree.InsertItem(caption, TVI_ROOT, TVI_LAST);
            // Zero tells OnTreePressed that this row is no extension.
            tree.SetItemData(group, 0, 0);
            tree.SetItemText(group, 1,
                             OSPTranslate("Double click on this item to see the imaging extensions that fall under "
                                          "this category"));
        }
        HTREEITEM item = tree.InsertItem(extension->GetDescriptiveName(), group, TVI_LAST);
        // Stores the position within the whole manager, not within this tree's list, so one lookup
        // serves both trees.
        tree.SetItemData(item, static_cast<DWORD>(m_manager.GetPosition(extension)), 0);
        tree.SetItemText(item, 1, extension->GetDescription());
        tree.SetItemText(item, 2, extension->GetVersionText());
        tree.SetItemText(item, 3, extension->GetSupportedModalities());
        tree.SetItemText(item, 4, extension->GetSupportedClassUIDs());
    }
    // Done after the rows are in, so the tree opens showing only its groups.
    for (HTREEITEM node = tree.GetChildItem(TVI_ROOT); node; node = tree.GetNextSiblingItem(node))
        tree.GetBodyTree().Collapse(node, FALSE);
    tree.EndUpdate();
}

// Choosing an extension closes the dialog at once; there is no OK button.
void CSelectCaptureDeviceDlg::OnTreePressed(COCTRLPTreeViewCtrl& tree, HTREEITEM row)
{
    // Only the low 32 bits hold the position.
    const auto position = static_cast<int>(tree.GetItemData(row) & 0xFFFFFFFFu);
    if (position <= 0 || position > m_manager.GetCount())
        return;  // a group
    // Positions count from 1 and GetAt from 0: position 3 is fetched with GetAt(2).
    m_chosen = m_manager.GetAt(position - 1);
    EndDialog(IDOK);
}

LRESULT CSelectCaptureDeviceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tree sends its own window handle in lParam and the pressed row in wParam; the handle
    // tells which of the two trees it was.
    if (message == kTreePressed) {
        const auto window = reinterpret_cast<HWND>(lParam);
        HTREEITEM row = reinterpret_cast<HTREEITEM>(wParam);
        if (window == m_compliantTree.GetSafeHwnd())
            OnTreePressed(m_compliantTree, row);
        else if (window == m_otherTree.GetSafeHwnd())
            OnTreePressed(m_otherTree, row);
        return 0;
    }
    // Treats the first selected row of the compliant tree as pressed. With nothing selected the
    // message goes on to the base class.
    if (message == 1079 && m_compliantTree.GetFirstSelectedItem()) {
        OnTreePressed(m_compliantTree, m_compliantTree.GetFirstSelectedItem());
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace qm::capture
