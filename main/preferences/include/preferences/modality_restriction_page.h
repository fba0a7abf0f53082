// The shape of the worklist and query modality restriction pages: a choice
// of which modalities are offered (all, dental, selected, and for the
// worklist those of the enabled capture plug-ins) and the list of modalities
// ticked for "Selected modalities", enabled only for that choice. Choosing
// it with nothing ticked refuses OK.
#pragma once

#include <cstdint>
#include <vector>

#include "configuration/configuration_fields.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_ctrl.h"

struct ModalityRestrictionPageTexts {
    const char* title;
    std::vector<const char*> choices;
    const char* refusalCaption;
    const char* refusalText;
};

class CPreferenceModalityRestrictionPage : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDC_MODALITIES = 1089;
    static constexpr UINT IDC_RESTRICTION = 1478;
    static constexpr int kSelectedModalities = 2;

    CPreferenceModalityRestrictionPage(UINT templateId, const char* className, ModalityRestrictionPageTexts texts,
                                       int32_t CProgramConfigurationFields::*restriction,
                                       CStringArray CProgramConfigurationFields::*modalities);
    ~CPreferenceModalityRestrictionPage() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    CRect Units(int left, int top, int width, int height);
    // Extra height in dialog units below the list, for the page's own controls.
    virtual int ExtraHeight() const { return 0; }
    int ListBottom() const;
    void UpdateEnabling();

private:
    ModalityRestrictionPageTexts m_texts;
    int32_t CProgramConfigurationFields::*m_restriction;
    CStringArray CProgramConfigurationFields::*m_modalities;
    CComboBox m_choice;
    CListCtrl m_list;
};
