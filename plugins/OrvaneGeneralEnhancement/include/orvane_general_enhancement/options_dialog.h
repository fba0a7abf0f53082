// The editor of the general enhancement's chain: the filters in a list with
// their parameters, a menu to add, edit, delete and move them, reordering by
// dragging rows, six buttons that load the built-in chains, the DEFAULT-file
// buttons and the invert switch. It works on a copy of the chain; OK puts
// the copy into the settings.
#pragma once

#include "controls/bitmap_button.h"
#include "controls/dialog_base.h"
#include "orvane_general_enhancement/built_in_chains.h"
#include "orvane_general_enhancement/general_configuration.h"
#include "platform/ui/button.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"

namespace orvane_general_enhancement {

class COptionsDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 10000;
    static constexpr UINT kSetDefaults = 3, kSharpening = 4, kMaker = 5, kNoiseRemoval = 6, kUseDefaults = 7,
                          kStandardRes = 8, kHighRes = 9, kSuperHighRes = 10, kList = 10005, kFilterOptions = 24035,
                          kInvert = 10000;
    // The context menu's commands: the "Add New Filter" entries from kAddFirst on.
    static constexpr UINT kAddFirst = 30000, kEdit = 30100, kDeleteSelected = 30101, kDeleteAll = 30102,
                          kMoveUp = 30103, kMoveDown = 30104, kResetToDefaults = 30105;

    COptionsDlg(CConfiguration& configuration, const char* internalName, CWnd* parent);

    const FilterChain& GetWorkingCopy() const { return m_working; }

protected:
    void CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void FillList();
    void SelectRow(int row);
    int SelectedIndex() const;
    bool IsValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_working.size()); }
    void ShowFilterMenu(int row, CPoint screen);
    void OnAdd(size_t choice);
    void EditSelected();
    void OnPreset(BuiltInChain chain, const char* text, const char* caption);
    void OnSetDefaults();
    void OnUseDefaults();
    bool WorkingCopyIsValid();
    void BeginDrag(int row, CPoint screen);
    int RowAt(CPoint screen) const;

    CConfiguration& m_configuration;
    CString m_internalName;
    FilterChain m_working;
    COSPImageList m_rowImages;  // outlives the list, which draws from it
    CListCtrl m_list;
    COCTRLPBitmapButton m_buttons[11];
    CButton m_invert;
    COSPImageList m_dragImage;
    int m_menuRow = -1;
    bool m_dragging = false;
    int m_dragSource = -1;
    DWORD_PTR m_dragData = 0;
    int m_dragTarget = -1;
};

}  // namespace orvane_general_enhancement
