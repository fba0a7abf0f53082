// CImageFiltersDlg: edits one automatic enhancement, its name and its
// ordered filters, with the chain's result on the image at hand shown
// beside. It edits its own chain; the caller copies it back after OK.
#pragma once

#include <memory>

#include "capture/image_filters.h"
#include "controls/dialog_base.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class COIPImage;

class CImageFiltersDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 24014;
    static constexpr UINT IDC_STATUS = 1001;
    static constexpr UINT IDC_VIEWER = 1007;
    static constexpr UINT IDC_LIST_LABEL = 1152;
    static constexpr UINT IDC_NAME_LABEL = 1531;
    static constexpr UINT IDC_NAME = 1532;
    static constexpr UINT IDC_FILTERS = 24031;
    static constexpr UINT IDC_OPTIONS = 24035;
    // Menu commands; "Add New Filter" items are 100 plus the type id.
    static constexpr UINT ID_EDIT_FILTER = 11;
    static constexpr UINT ID_DELETE_FILTER = 13;
    static constexpr UINT ID_DELETE_ALL = 14;
    static constexpr UINT ID_MOVE_UP = 21;
    static constexpr UINT ID_MOVE_DOWN = 22;
    static constexpr UINT ID_RESET = 31;
    static constexpr UINT kAddFilterBase = 100;

    explicit CImageFiltersDlg(CWnd* parent = nullptr);
    ~CImageFiltersDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Set by the caller before the dialog runs; read after OK.
    CImageFilters m_filters;
    const COIPImage* m_image = nullptr;

    void FillList(int select = -1);
    void UpdatePreview();
    void EditSelectedFilter();

    CEdit& GetNameEdit() { return m_name; }
    CListCtrl& GetList() { return m_list; }
    CButton& GetOptionsButton() { return m_options; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }
    const COIPImage* GetPreviewResult() const { return m_result.get(); }
    int GetPreviewCount() const { return m_previewCount; }
    int SelectedFilter() const;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnDestroy() override;

private:
    void ShowOptionsMenu();
    void ShowFilterMenu(int filter);
    void RunMenuCommand(UINT command, int filter);
    void AddFilter(int typeId);
    // A dragged filter dropped on the row (-1: outside the rows, to the end).
    void DropFilter(int from, int row);

    CStatic m_nameLabel, m_listLabel, m_status;
    CEdit m_name;
    CListCtrl m_list;
    CButton m_options, m_ok, m_cancel;
    COIPImageViewerControl m_viewer;
    std::unique_ptr<COIPImage> m_result;
    int m_previewCount = 0;
    int m_dragSource = -1;  // the filter being dragged, -1 when none
};
