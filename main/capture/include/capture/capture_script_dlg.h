// CCaptureScriptDlg: edits one capture script: its name, its description
// and its ordered steps, which are made (from a copy of the selected step
// when one is selected), edited, deleted, moved with the pop-up menu or
// dragged to another place in the list. The caller copies the script in and
// takes m_script back after OK.
#pragma once

#include "capture/capture_script.h"
#include "controls/button_with_help.h"
#include "controls/dialog_base.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/image_list.h"

class QObject;

namespace qm::capture {

class CCaptureScriptDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26078;
    static constexpr UINT IDC_NAME = 1532;
    static constexpr UINT IDC_DESCRIPTION = 1166;
    static constexpr UINT IDC_STEPS = 1049;
    static constexpr UINT IDC_NAME_LABEL = 1531;
    static constexpr UINT IDC_DESCRIPTION_LABEL = 1533;
    static constexpr UINT IDC_NOTE = 1555;
    static constexpr UINT IDC_NEW = 1214;
    static constexpr UINT IDC_EDIT = 1275;
    static constexpr UINT IDC_DELETE = 1186;
    // The pop-up menu's commands.
    static constexpr UINT ID_EDIT_STEP = 1;
    static constexpr UINT ID_DELETE_STEP = 2;
    static constexpr UINT ID_DELETE_ALL = 3;
    static constexpr UINT ID_MOVE_UP = 4;
    static constexpr UINT ID_MOVE_DOWN = 5;

    explicit CCaptureScriptDlg(const CCaptureScript& script, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void FillList(int select = -1);
    void OnNewStep();
    void OnEditStep();
    void OnDeleteStep(int step);
    // A step dropped on another row goes just before it (the row's place
    // once the step is out when dragged downwards); on no row, to the end.
    void MoveStepTo(int from, int target);

    // Drag state, driven by the list's mouse events: the dragged row's
    // picture follows the pointer (screen coordinates) until the drop.
    void BeginDrag(int step, CPoint screen);
    void DragOver(int row, CPoint screen);
    void EndDrag(int row);
    bool IsDragging() const { return m_dragging; }
    int GetDropTarget() const { return m_dropIndex; }

    CCaptureScript m_script;

    CListCtrl& GetList() { return m_list; }
    const COSPImageList& GetRowImages() const { return m_rowImages; }
    // The picture of the step being dragged (empty before the first drag).
    const COSPImageList& GetDragImage() const { return m_dragImage; }
    CEdit& GetNameEdit() { return m_name; }
    CEdit& GetDescriptionEdit() { return m_description; }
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
    int SelectedStep() const;
    void UpdateButtons();
    void ShowStepMenu(int step);

    CEdit m_name, m_description;
    COSPImageList m_rowImages;  // outlives the list, which draws from it
    COSPImageList m_dragImage;
    CListCtrl m_list;
    CStatic m_nameLabel, m_descriptionLabel, m_note;
    COCTRLPButtonWithHelp m_new, m_edit, m_delete, m_ok, m_cancel;
    bool m_dragging = false;
    int m_dragIndex = -1;
    int m_dropIndex = -1;
};

}  // namespace qm::capture
