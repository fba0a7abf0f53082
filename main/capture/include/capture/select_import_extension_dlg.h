// The list from which the operator picks the worklist or patient-list
// plug-in to import from: one row per plug-in (name, description, version);
// a click on a row ends the dialog with that plug-in's index at once.
#pragma once

#include <vector>

#include "capture/extension_list.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "utility_ui/image_list.h"

namespace qm::capture {

class CImportExtensionObject;

class CSelectImportExtensionDlg : public CDialog {
public:
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_TITLE = 1021;
    static constexpr UINT IDC_HINT = 1008;

    struct Texts {
        const char* caption;
        const char* title;
        const char* hint;
    };

    CSelectImportExtensionDlg(UINT templateId, const Texts& texts, std::vector<CImportExtensionObject*> extensions,
                              CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // After IDOK: the chosen plug-in's index in the list given.
    int m_selected = -1;
    // The main window's placement is taken when the dialog opens.
    BOOL m_takeMainWindowPlacement = FALSE;

    CListCtrl& GetList() { return m_list; }
    // The plug-ins' icons: image i + 1 is plug-in i's.
    const COSPImageList& GetIcons() const { return m_icons; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    // Never smaller than it opened.
    void OnSizing(UINT side, LPRECT rect) override;

private:
    void Layout();

    Texts m_texts;
    std::vector<CImportExtensionObject*> m_extensions;
    COCTRLPColorStatic m_title, m_hint;
    COSPImageList m_icons;  // outlives the list, which draws from it
    CListCtrl m_list;
    COCTRLPButtonWithHelp m_cancel;
    CToolTipCtrl m_tips;
    CSize m_minimum;
};

// The worklist plug-ins' dialog 13079 and the patient lists' dialog 207.
class CSelectWKLExtensionDlg : public CSelectImportExtensionDlg {
public:
    static constexpr UINT IDD = 13079;
    explicit CSelectWKLExtensionDlg(std::vector<CImportExtensionObject*> extensions, CWnd* parent = nullptr);
};

class CSelectEPLExtensionDlg : public CSelectImportExtensionDlg {
public:
    static constexpr UINT IDD = 207;
    explicit CSelectEPLExtensionDlg(std::vector<CImportExtensionObject*> extensions, CWnd* parent = nullptr);
};

// The index of the plug-in to import from: the only one without asking,
// else the one the operator picks in `Dialog` (one of the two above); -1
// when none is held or the operator cancelled.
template <class Dialog, class Object>
int ChooseImportExtension(const CExtensionList<Object>& extensions, CWnd* parent)
{
    if (extensions.GetCount() == 0)
        return -1;
    int chosen = 0;
    if (extensions.GetCount() > 1) {
        std::vector<CImportExtensionObject*> list;
        for (int i = 0; i < extensions.GetCount(); ++i)
            list.push_back(extensions.GetAt(i));
        Dialog dialog(list, parent);
        if (dialog.DoModal() == IDCANCEL)
            return -1;
        chosen = dialog.m_selected;
    }
    return chosen >= 0 && chosen < extensions.GetCount() ? chosen : -1;
}

}  // namespace qm::capture
