// CPrintLayoutDlg, the designer's "Print Image Layout" dialog: one layout's
// name, description, background colour, orientation and text association
// lines, and its tiles, placed and sized with the mouse in the layout
// control and added, edited and deleted through the tile dialogs. It edits
// its own working layout; the caller copies a layout in, runs the dialog
// and copies the layout out after OK (Cancel changes nothing).
//
// The main program has a dialog of the same name over its filled layouts;
// the two live in their own programs' namespaces and never meet in a link.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "print_layout_control/print_image_layout_control.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "print_layout/print_image_layout.h"

namespace plotwright {

class CPrintLayoutDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 103;
    static constexpr UINT IDC_LAYOUT = 1001;
    static constexpr UINT IDC_NAME_LABEL = 1002;
    static constexpr UINT IDC_NAME = 1003;
    static constexpr UINT IDC_DESCRIPTION_LABEL = 1004;
    static constexpr UINT IDC_DESCRIPTION = 1005;
    static constexpr UINT IDC_BACKGROUND_LABEL = 1006;
    static constexpr UINT IDC_ORIENTATION_LABEL = 1007;
    static constexpr UINT IDC_LINES_LABEL = 1008;
    static constexpr UINT IDC_BUTTONS = 1087;
    static constexpr UINT IDC_BACKGROUND = 1088;
    static constexpr UINT IDC_ORIENTATION = 1089;
    static constexpr UINT IDC_LINES = 1090;
    static constexpr UINT ID_ADD_IMAGE_TILE = 1091;
    static constexpr UINT ID_ADD_TEXT_TILE = 1092;
    static constexpr UINT ID_DELETE_TILES = 1010;
    static constexpr UINT ID_EDIT_TILE = 1011;
    // The layout control's word: wParam 0 after a click or drag, 1 after a double click.
    static constexpr UINT kLayoutNotify = 0x40A;

    explicit CPrintLayoutDlg(CWnd* parent = nullptr);
    ~CPrintLayoutDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The colour of a background or association-line list index and the
    // index showing a colour ("None" 0, "White", "Light Gray", "Gray",
    // "Dark Gray", "Black" 1 to 5; a colour not offered shows as "None").
    static COLORREF ColourOfIndex(int index);
    static int IndexOfColour(COLORREF colour);

    void OnLayoutNotify(WPARAM what);
    void OnAddImageTile();
    void OnAddTextTile();
    void OnEditTile();
    void OnDeleteTiles();

    // The layout the dialog edits.
    COPPPrintImageLayout m_layout;

    CEdit& GetNameEdit() { return m_name; }
    CEdit& GetDescriptionEdit() { return m_description; }
    CComboBox& GetBackgroundList() { return m_background; }
    CComboBox& GetOrientationList() { return m_orientation; }
    CComboBox& GetLinesList() { return m_lines; }
    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    COCTRLPPrintImageLayout& GetLayoutControl() { return m_layoutControl; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    void PlaceWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    void OnBackgroundChanged();
    void OnOrientationChanged();
    void OnLinesChanged();
    void LayoutChanged();

    CComboBox m_lines, m_orientation, m_background;
    COCTRLPColorStatic m_linesLabel, m_orientationLabel, m_backgroundLabel, m_nameLabel, m_descriptionLabel;
    CEdit m_description;
    COCTRLPButtonWithHelp m_ok, m_cancel;
    CEdit m_name;
    COCTRLPGraphicButtonListCtrl m_buttons;
    COCTRLPPrintImageLayout m_layoutControl;
};

}  // namespace plotwright
