// CEditPrintLayoutDlg: "Print Image Layout", a print image layout rearranged
// with the mouse in the layout control, maximised. The dialog edits its own
// copy; RunEditPrintLayout hands the copy back only on OK, so Cancel leaves
// the caller's layout as it was however much was moved.
#pragma once

#include "controls/button_with_help.h"
#include "controls/dialog_base.h"
#include "print_layout_control/print_image_layout_control.h"
#include "print_layout/print_image_layout.h"
#include "utility_ui/control_position_manager.h"

class CEditPrintLayoutDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 103;
    static constexpr UINT IDC_LAYOUT = 1007;
    // The layout control's edit and double-click notices; the dialog leaves
    // them to the control.
    static constexpr UINT kLayoutNotice = 1034;

    explicit CEditPrintLayoutDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;

    COPPPrintImageLayout m_layout;

    COCTRLPPrintImageLayout& GetLayoutControl() { return m_layoutControl; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    COCTRLPButtonWithHelp m_ok;
    COCTRLPButtonWithHelp m_cancel;
    COCTRLPPrintImageLayout m_layoutControl;
    COWPControlPositionManager m_positions;
};

namespace qm::import_export {

// The layout edited in CEditPrintLayoutDlg; TRUE (and the layout replaced by
// the edited copy) after OK, FALSE with the layout untouched otherwise.
BOOL RunEditPrintLayout(CWnd* owner, COPPPrintImageLayout& layout);

}  // namespace qm::import_export
