// CSaveMultipleImagesAsSingleImage ("Save Multiple Images As A Single
// Image"): a print layout chosen from the program's layouts is filled with
// the images to export, by hand or automatically, optionally with the
// selected real-time filter applied and the labels burnt in. After IDOK the
// caller renders m_layout into one picture and saves it. The images placed
// stay the frames' own unless filtering or labels gave a tile its own copy.
#pragma once

#include <utility>
#include <vector>

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/image_check_box.h"
#include "controls/image_dump.h"
#include "controls/object_combo_box.h"
#include "print_layout_control/print_image_layout_control.h"
#include "print_layout/print_image_layout.h"
#include "print_dialogs/print_layout_filling.h"

class CSaveMultipleImagesAsSingleImage : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 295;
    static constexpr UINT IDC_AUTO_POPULATE_LAYOUT = 421;
    static constexpr UINT IDC_AUTO_POPULATE = 422;
    static constexpr UINT IDC_CLEAR_ASSOCIATIONS = 423;
    static constexpr UINT IDC_APPLY_FILTER = 424;
    static constexpr UINT IDC_PRINT_LABELS = 425;
    static constexpr UINT IDC_TITLE = 1160;
    static constexpr UINT IDC_LAYOUT_COMBO = 1351;
    static constexpr UINT IDC_LAYOUT_TITLE = 1352;
    static constexpr UINT IDC_STRIP = 1485;
    static constexpr UINT IDC_LAYOUT = 1486;

    explicit CSaveMultipleImagesAsSingleImage(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy) override;

    void OnLayoutChanged();
    // 1 when a tile gave its image back, 0 otherwise.
    LRESULT OnTileClicked();

    // The working layout, read by the caller after IDOK.
    COPPPrintImageLayout m_layout;
    // The caller's list (not owned); when m_framesChosen is FALSE every
    // image is marked chosen as the dialog opens.
    CKoDicomImageWrapperList* m_images = nullptr;
    BOOL m_framesChosen = FALSE;

    CPrintLayoutFilling& GetFilling() { return m_filling; }
    COCTRLPComboBox m_layoutCombo;
    COCTRLPCheckBox m_autoPopulateLayout, m_applyFilter, m_printLabels;
    COCTRLPButtonWithHelp m_autoPopulate, m_clearAssociations, m_save, m_cancel;
    COCTRLPPrintImageLayout m_layoutControl;
    COCTRLPImageDump m_strip;
    COCTRLPColorStatic m_title, m_layoutTitle;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using TileWrappers = std::vector<std::pair<COPPPrintImageLayoutImageTile*, CKoDicomImageWrapper*>>;
    void ApplyRealTimeFilter(const TileWrappers& tiles, uint64_t key);
    void BurnInLabels(const TileWrappers& tiles);

    CPrintLayoutFilling m_filling;
    BOOL m_initializing = TRUE;
};

// The scale the labels of an image are measured with: the image's own
// usable factor, else the calibrations database's for its equipment, size
// and resolution; 1 without a wrapper, image or equipment key.
double GetLabelCalibrationScale(const CKoDicomImageWrapper* wrapper, const COIPImage* image);
