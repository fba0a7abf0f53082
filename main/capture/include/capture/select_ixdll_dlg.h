// CSelectIXDLLDlg: one graphic button per capture plug-in of a given list; a
// click picks it. ChooseIXDLL runs it over a list.
#pragma once

#include "capture/ixdll_manager.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace qm::capture {

class CSelectIXDLLDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26052;
    static constexpr UINT IDC_TEXT = 1160;
    static constexpr UINT IDC_BUTTONS = 1234;
    static constexpr UINT kPickedMessage = 0x040A;

    explicit CSelectIXDLLDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    const IXDLLObjectList* m_list = nullptr;  // borrowed
    int m_chosen = -1;                        // an index of m_list

    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_text;
    COCTRLPGraphicButtonListCtrl m_buttons;
    CButton m_cancel;
};

// Null for a null list or when cancelled; otherwise the chosen plug-in.
CIXDLLObject* ChooseIXDLL(const IXDLLObjectList* list, CWnd* parent = nullptr);

}  // namespace qm::capture
