// CSelectAppToLaunchDlg: one button per enabled other application; a click
// picks it. SelectOtherApplication runs it over a list.
#pragma once

#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"
#include "utility/other_applications.h"

class CSelectAppToLaunchDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26018;
    static constexpr UINT IDC_TEXT = 1160;
    static constexpr UINT IDC_BUTTONS = 1234;
    static constexpr UINT kPickedMessage = 0x040A;

    explicit CSelectAppToLaunchDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    COSPOtherApplicationList* m_list = nullptr;
    int m_chosen = -1;

    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_text;
    COCTRLPGraphicButtonListCtrl m_buttons;
    CButton m_cancel;
};

// Null for a null list or when cancelled; otherwise the chosen definition.
COSPOtherApplicationEntry* SelectOtherApplication(COSPOtherApplicationList* list, CWnd* parent = nullptr);
