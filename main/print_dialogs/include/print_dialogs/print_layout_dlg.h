// CPrintLayoutDlg ("Print Layout"): the images chosen for printing placed
// into a copy of the chosen print layout, by hand or automatically, and its
// text tiles filled, before the print dialog prints the filled layout. The
// caller copies its layout into m_layout, sets the image list (the chosen
// frames are the selected ones) and reads m_layout after IDOK.
#pragma once

#include "controls/owner_drawn_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/image_dump.h"
#include "print_layout_control/print_image_layout_control.h"
#include "print_layout/print_image_layout.h"
#include "print_dialogs/print_layout_filling.h"

class CPrintLayoutDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13067;
    static constexpr UINT IDC_AUTO_POPULATE = 421;
    static constexpr UINT IDC_CLEAR_ASSOCIATIONS = 423;
    static constexpr UINT IDC_TITLE = 1160;
    static constexpr UINT IDC_STRIP = 1485;
    static constexpr UINT IDC_LAYOUT = 1486;
    static constexpr UINT IDC_EDIT_LAYOUT = 1675;

    explicit CPrintLayoutDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy) override;

    void OnTileClicked();
    void OnEditLayout();

    COPPPrintImageLayout m_layout;
    CKoDicomImageWrapperList* m_images = nullptr;
    // "Auto populate layout" and "Print images labels" as the print dialog had them.
    BOOL m_autoPopulate = FALSE;
    BOOL m_printLabels = FALSE;

    CPrintLayoutFilling& GetFilling() { return m_filling; }
    COCTRLPButtonWithHelp m_autoPopulateButton, m_clearAssociations, m_print, m_cancel;
    COCTRLPButton m_editLayout;
    COCTRLPPrintImageLayout m_layoutControl;
    COCTRLPImageDump m_strip;
    COCTRLPColorStatic m_title;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EditTextTile(COPPPrintImageLayoutTextTile* tile);
    void BurnInLabels();

    CPrintLayoutFilling m_filling;
};
