// CPrefPageImagesGeneral: "General Image Based Options": how modified images
// and image labels are saved, image stamps, multi-threaded processing, the
// import defaults and saving right after capture. Switching to overwriting
// modified images is asked once, when it is newly chosen.
#pragma once

#include <memory>
#include <vector>

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageImagesGeneral : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26010;
    static constexpr UINT IDC_MODIFIED_SAVING = 1599;
    static constexpr UINT IDC_MANUAL_SAVE = 1703;
    static constexpr UINT IDC_DERIVATIVE_NOTE = 1555;
    static constexpr UINT IDC_LABEL_SAVING = 1597;
    static constexpr UINT IDC_USE_STAMPS = 1699;
    static constexpr UINT IDC_DOWNLOAD_IN_BACKGROUND = 1701;
    static constexpr UINT IDC_WARN_MANY_IMAGES = 1700;
    static constexpr UINT IDC_MULTI_THREADED = 1698;
    static constexpr UINT IDC_MULTI_THREADED_NOTE = 1556;
    static constexpr UINT IDC_IMPORT_PROMPT = 1702;
    static constexpr UINT IDC_IMPORT_VALIDATE = 1704;
    static constexpr UINT IDC_IMPORT_UPDATE_IDS = 1707;
    static constexpr UINT IDC_SAVE_AFTER_CAPTURE = 1705;
    static constexpr UINT IDC_ENDO_PRIMARY = 1706;

    CPrefPageImagesGeneral();
    ~CPrefPageImagesGeneral() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    COCTRLPCheckBox* GetCheckBox(UINT id);

protected:
    void CreateControls() override;
    void OnUseStamps();

private:
    COCTRLPColorStatic m_modifiedSavingLabel;
    CComboBox m_modifiedSaving;
    COCTRLPColorStatic m_derivativeNote;
    COCTRLPColorStatic m_labelSavingLabel;
    CComboBox m_labelSaving;
    COCTRLPColorStatic m_stampsLabel;
    COCTRLPColorStatic m_multiProcessorLabel;
    COCTRLPColorStatic m_multiThreadedNote;
    COCTRLPColorStatic m_importLabel;
    COCTRLPColorStatic m_savingLabel;
    std::vector<std::unique_ptr<COCTRLPCheckBox>> m_boxes;
    // The modified-image saving when the page opened: overwriting is asked
    // about only when it is newly chosen.
    int32_t m_modifiedSavingAtOpening = 0;
};
