// CCaptureScriptsDlg: every capture script, edited on a private copy of the
// program's collection that OK puts in its place and saves when it changed.
// In selection mode OK also returns the chosen script (one of the program's
// collection) and insists that one is selected.
#pragma once

#include "capture/capture_scripts.h"
#include "controls/button_with_help.h"
#include "controls/dialog_base.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"

namespace qm::capture {

class CCaptureScriptsDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26077;
    static constexpr UINT IDC_SCRIPTS = 1049;
    static constexpr UINT IDC_NEW = 1214;
    static constexpr UINT IDC_EDIT = 1275;
    static constexpr UINT IDC_DELETE = 1186;
    // The pop-up menu's commands.
    static constexpr UINT ID_EDIT_SCRIPT = 1;
    static constexpr UINT ID_DELETE_SCRIPT = 2;
    static constexpr UINT ID_DELETE_ALL = 3;
    static constexpr UINT ID_ADD_DEFAULTS = 4;

    explicit CCaptureScriptsDlg(BOOL selectionMode, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void FillList(int select = -1);
    void OnNewScript();
    void OnEditScript();
    void OnDeleteScript(int script);

    BOOL m_selectionMode;
    CCaptureScript* m_chosen = nullptr;
    CCaptureScripts m_working;
    BOOL m_changed = FALSE;

    CListCtrl& GetList() { return m_list; }
    const COSPImageList& GetRowImages() const { return m_rowImages; }
    COCTRLPButtonWithHelp& GetNewButton() { return m_new; }
    COCTRLPButtonWithHelp& GetEditButton() { return m_edit; }
    COCTRLPButtonWithHelp& GetDeleteButton() { return m_delete; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int SelectedScript() const;
    void UpdateButtons();
    void ShowScriptMenu(int script);

    COSPImageList m_rowImages;  // outlives the list, which draws from it
    CListCtrl m_list;
    COCTRLPButtonWithHelp m_new, m_edit, m_delete, m_ok, m_cancel;
};

// The retrieved-images page's choice: the collection read again when its
// file changed, then the list in selection mode; the chosen script, or null
// after Cancel.
CCaptureScript* ChooseCaptureScript(CWnd* parent = nullptr);
// The preference page's editing of the scripts.
void EditCaptureScripts(CWnd* parent = nullptr);

}  // namespace qm::capture
