// CTextTileDlg: one text tile of a layout: its template of text and
// variables, colour, alignment (two groups of three check boxes that act as
// radio buttons, each group may be left empty), font face and largest font
// size. It edits its own working tile; the caller copies a tile in, runs
// the dialog and copies the tile back after OK (Cancel changes nothing).
// A new text tile tied to an image tile starts with a template that
// describes that tile's image; a new standalone one with today's date.
#pragma once

#include "controls/button_with_help.h"
#include "controls/clickable_bitmap.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/image_check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/gdi_font.h"
#include "plotwright/font_combo_box.h"
#include "print_layout/print_image_layout.h"

namespace plotwright {

class CTextTileDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 105;
    static constexpr UINT IDC_TEXT_LABEL = 1095;
    static constexpr UINT IDC_BANNER = 1096;
    static constexpr UINT IDC_COLOR_LABEL = 1097;
    static constexpr UINT IDC_ALIGNMENT_LABEL = 1098;
    static constexpr UINT IDC_TEMPLATE = 1099;
    static constexpr UINT IDC_FONT_LABEL = 1100;
    static constexpr UINT IDC_SIZE_LABEL = 1101;
    static constexpr UINT IDC_LEFT = 1107;
    static constexpr UINT IDC_CENTERED = 1108;
    static constexpr UINT IDC_RIGHT = 1109;
    static constexpr UINT IDC_TOP = 1110;
    static constexpr UINT IDC_VCENTERED = 1111;
    static constexpr UINT IDC_BOTTOM = 1112;
    static constexpr UINT IDC_COLOR = 1113;
    static constexpr UINT IDC_FONT = 1115;
    static constexpr UINT IDC_MAXIMUM_SIZE = 1116;
    static constexpr UINT IDC_HELP_PICTURE = 19018;

    // The template of a new standalone text tile.
    static constexpr const char* kStandaloneTemplate = "Date: <DATELONG>";

    explicit CTextTileDlg(CWnd* parent = nullptr);
    ~CTextTileDlg() override;

    // Runs the dialog over a copy of the tile and writes the copy back
    // after OK; TRUE on OK. `referenced` as m_referencedImageTile.
    static BOOL EditTile(COPPPrintImageLayoutTextTile& tile, const COPPPrintImageLayoutImageTile* referenced,
                         CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The tile the dialog edits.
    COPPPrintImageLayoutTextTile m_tile;
    // The image tile a new text tile will reference (its teeth choose the
    // default template); not owned, null when an existing tile is edited.
    const COPPPrintImageLayoutImageTile* m_referencedImageTile = nullptr;

    // The check box of an alignment id (IDC_LEFT .. IDC_BOTTOM).
    COCTRLPCheckBox& GetAlignmentBox(UINT id) { return m_alignment[id - IDC_LEFT]; }
    COCTRLPColorStatic& GetBanner() { return m_banner; }
    CEdit& GetTemplateEdit() { return m_template; }
    CComboBox& GetColorList() { return m_color; }
    CComboBox& GetSizeList() { return m_size; }
    COCTRLPFontComboBox& GetFontPicker() { return m_font; }
    COCTRLPBitmap& GetHelpPicture() { return m_help; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A click on an alignment box: checking one unchecks the others of its group.
    void OnAlignmentClicked(UINT id);
    // The list of the text variables (the help picture).
    void ShowTextFormatHelp();

private:
    COCTRLPColorStatic m_banner, m_textLabel, m_colorLabel, m_alignmentLabel, m_fontLabel, m_sizeLabel;
    CEdit m_template;
    CComboBox m_color, m_size;
    COCTRLPCheckBox m_alignment[6];
    CClickableBitmap m_help;
    COCTRLPFontComboBox m_font;
    COCTRLPButtonWithHelp m_ok, m_cancel;
    CFont m_bannerFont;
};

}  // namespace plotwright
