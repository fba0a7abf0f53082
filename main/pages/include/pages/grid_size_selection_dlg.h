// CGridSizeSelectionDlg: "Thumbnail Rows And Columns", a modal picker of a
// number of columns and rows. Hovering shows the size under the mouse; a
// click on a cell ends the dialog with IDOK and that size, Cancel changes
// nothing. The window never gets smaller than it opened.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/grid_size_selection.h"

class CGridSizeSelectionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 181;
    static constexpr UINT IDC_PICKER = 1237;
    static constexpr UINT IDC_SIZE_TEXT = 1036;
    static constexpr UINT kHoverMessage = 0x464;
    static constexpr UINT kPickMessage = 0x465;

    explicit CGridSizeSelectionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    // Set when the user picks a size.
    unsigned long columns = 0;
    unsigned long rows = 0;

    COCTRLPGridSizeSelection& GetPicker() { return m_picker; }
    COCTRLPColorStatic& GetSizeText() { return m_sizeText; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    COCTRLPGridSizeSelection m_picker;
    COCTRLPColorStatic m_sizeText;
    COCTRLPButtonWithHelp m_cancel;
};
