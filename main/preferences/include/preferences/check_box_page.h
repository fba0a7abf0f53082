// The shape of a preference page whose controls are check boxes bound one to
// one to 32-bit members of the configuration store: it makes them one below
// the other, checks them from the store when it opens and stores 0 or 1 on
// save. A row kept in the shared file carries the "*" mark. Pages with
// further controls add them below the check boxes and extend the steps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "configuration/configuration_fields.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"

struct PreferenceCheckBoxRow {
    UINT id;
    const char* caption;
    int32_t CProgramConfigurationFields::*member;
    // Kept in the shared configuration file: the caption gets the "*" mark.
    BOOL shared = FALSE;
    // Rows that need two lines (BS_MULTILINE).
    BOOL twoLines = FALSE;
};

class CPreferenceCheckBoxPage : public COCTRLPScrollableOptionsDialog {
public:
    CPreferenceCheckBoxPage(UINT templateId, const char* className, const char* title,
                            std::vector<PreferenceCheckBoxRow> rows);
    ~CPreferenceCheckBoxPage() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

    COCTRLPCheckBox* GetCheckBox(UINT id);

protected:
    void CreateControls() override;
    // Dialog units of the page, in pixels.
    CRect Units(int left, int top, int width, int height);
    // The height in dialog units of the check boxes; the page's own controls go below.
    int CheckBoxesHeight() const;
    // Extra height in dialog units below the check boxes.
    virtual int ExtraHeight() const { return 0; }

private:
    const char* m_title;
    std::vector<PreferenceCheckBoxRow> m_rows;
    std::vector<std::unique_ptr<COCTRLPCheckBox>> m_boxes;
};
