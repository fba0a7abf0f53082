// CPrefPageImageClipboard: "Clipboard": whether images copied to the
// clipboard get a footnote, the footnote's lines with their replaceable
// strings, and the list of those strings. Kept in the shared file.
#pragma once

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"

class CPrefPageImageClipboard : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26067;
    static constexpr UINT IDC_FOOTNOTE_ENABLED = 1720;
    static constexpr UINT IDC_FOOTNOTE_LABEL = 0xFFFF;
    static constexpr UINT IDC_FOOTNOTE = 1721;
    static constexpr UINT IDC_DEFINITIONS = 1675;

    CPrefPageImageClipboard();
    ~CPrefPageImageClipboard() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnDefinitions();

protected:
    void CreateControls() override;

private:
    COCTRLPCheckBox m_enabled;
    COCTRLPColorStatic m_label;
    CEdit m_footnote;
    COCTRLPBitmapButton m_definitions;
};
