// CPrefPageInterface: "Interface Display Options": the kind of workstation,
// the fields the worklist and query pages focus first, the list font size
// and the on-screen keyboards.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageInterface : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 134;
    static constexpr UINT IDC_WORKSTATION = 1121;
    static constexpr UINT IDC_WORKLIST_FOCUS = 1514;
    static constexpr UINT IDC_QUERY_FOCUS = 1515;
    static constexpr UINT IDC_FONT_SIZE = 1088;
    static constexpr UINT IDC_SHOW_KEYBOARDS = 1095;
    static constexpr UINT IDC_KEYBOARD_LANGUAGE = 1074;
    static constexpr UINT IDC_KEYBOARD_KIND = 1078;
    static constexpr UINT IDC_KEYBOARD_UPDATES = 1082;

    CPrefPageInterface();
    ~CPrefPageInterface() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The list font in tenths of a point (0: the system's) for a choice of
    // the size list, and the choice that shows a size.
    static int ListFontSizeOfChoice(int choice);
    static int ChoiceOfListFontSize(int size);

protected:
    void CreateControls() override;
    void OnShowKeyboardsClicked();

private:
    COCTRLPColorStatic m_workstationLabel, m_worklistFocusLabel, m_queryFocusLabel, m_fontSizeLabel;
    CComboBox m_workstation, m_worklistFocus, m_queryFocus, m_fontSize;
    COCTRLPCheckBox m_showKeyboards;
    CComboBox m_keyboardLanguage, m_keyboardKind;
    COCTRLPCheckBox m_keyboardUpdates;
};
