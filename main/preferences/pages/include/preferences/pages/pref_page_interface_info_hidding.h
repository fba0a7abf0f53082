// CPrefPageInterface_InfoHidding: "Patient Information Hiding": patient ID
// numbers masked on screen, how many trailing characters stay visible and
// the character that replaces the rest. Every setting is shared.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageInterface_InfoHidding : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13088;
    static constexpr UINT IDC_HIDE_IDS = 1119;
    static constexpr UINT IDC_VISIBLE_DIGITS = 1130;
    static constexpr UINT IDC_MASK_CHARACTER = 1134;
    static constexpr UINT IDC_SHOW_LABEL = 1129;
    static constexpr UINT IDC_DIGITS_LABEL = 1131;
    static constexpr UINT IDC_REPLACE_LABEL = 1132;

    CPrefPageInterface_InfoHidding();
    ~CPrefPageInterface_InfoHidding() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The character code of a choice of the mask list ("x" for no choice),
    // and the choice that shows a code ("x" for a code the list lacks).
    static int MaskCharacterOfChoice(int choice);
    static int ChoiceOfMaskCharacter(int code);

protected:
    void CreateControls() override;
    void OnHideClicked();

private:
    COCTRLPCheckBox m_hide;
    COCTRLPColorStatic m_showLabel, m_digitsLabel, m_replaceLabel;
    CComboBox m_visibleDigits, m_maskCharacter;
};
