// The shape of the worklist and query wildcard pages: four check boxes, each
// one bit of the shared automatic wildcard set (front and end of patient
// names and IDs). A page saves only its own four bits.
#pragma once

#include <cstdint>

#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"

class CPreferenceWildcardPage : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDC_NAME_FRONT = 1465;
    static constexpr UINT IDC_NAME_END = 1466;
    static constexpr UINT IDC_ID_FRONT = 1467;
    static constexpr UINT IDC_ID_END = 1468;

    // firstBit: the page's bit for the front of patient names; the other
    // three follow it.
    CPreferenceWildcardPage(UINT templateId, const char* className, const char* title, uint32_t firstBit);
    ~CPreferenceWildcardPage() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    const char* m_title;
    uint32_t m_firstBit;
    COCTRLPCheckBox m_boxes[4];
};
