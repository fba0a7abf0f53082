// CPrefPageImagesOtherApps: "Other Application Bridging Options": the
// programs the operator may start with the image or patient on screen. The
// page edits a copy of the program's list; its save replaces the list and
// writes the definitions file at once, whatever a later page does.
#pragma once

#include "controls/bitmap_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"
#include "utility/other_applications.h"

class CPrefPageImagesOtherApps : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26015;
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_ADD = 1203;
    static constexpr UINT IDC_UPDATE = 1205;
    static constexpr UINT IDC_DELETE = 1186;

    CPrefPageImagesOtherApps();
    ~CPrefPageImagesOtherApps() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void OnAdd();
    void OnUpdate();
    void OnDelete();
    // The working list with the rows' check marks in it, for the CT page:
    // definitions added but not yet saved can be chosen there. Owned here.
    COSPOtherApplicationList* GetWorkingList();
    CListCtrl& GetListCtrl() { return m_list; }

protected:
    void CreateControls() override;
    void FillRows();
    void UpdateButtons();
    void CopyCheckMarks();

private:
    COCTRLPBitmapButton m_update;
    COCTRLPBitmapButton m_delete;
    COCTRLPBitmapButton m_add;
    CListCtrl m_list;
    COSPOtherApplicationList m_working;
};
