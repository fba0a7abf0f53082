// CPrefPageDataEntry_PatientIDPrefix: "Patient ID Prefix": the prefix put
// in front of patient IDs, the format it must follow and where it is added
// (all shared). Both are judged while the user types; OK refuses an invalid
// one and a prefix that does not match its format.
#pragma once

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageDataEntry_PatientIDPrefix : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26068;
    static constexpr UINT IDC_ON_WORKLIST_QUERY = 1726;
    static constexpr UINT IDC_ON_CAPTURE = 1722;
    static constexpr UINT IDC_ON_VIEW = 1723;
    static constexpr UINT IDC_ON_BRIDGED = 1724;
    static constexpr UINT IDC_FORMAT_LABEL = 1730;
    static constexpr UINT IDC_FORMAT = 1694;
    static constexpr UINT IDC_DEFINITIONS = 1675;
    static constexpr UINT IDC_FORMAT_ASSESSMENT = 1731;
    static constexpr UINT IDC_PREFIX_LABEL = 1725;
    static constexpr UINT IDC_PREFIX = 1728;
    static constexpr UINT IDC_PREFIX_ASSESSMENT = 1727;

    CPrefPageDataEntry_PatientIDPrefix();
    ~CPrefPageDataEntry_PatientIDPrefix() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Judges the format (the combo's text) and the prefix into their labels.
    void UpdateAssessment(const CString& format);
    // TRUE when the whole prefix matches the format; a format ending in a
    // lone "%" means nothing and matches no text.
    static BOOL PrefixMatchesFormat(const char* prefix, const char* format);

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 104; }

private:
    COCTRLPColorStatic m_formatLabel;
    CComboBox m_format;
    COCTRLPBitmapButton m_definitions;
    COCTRLPColorStatic m_formatAssessment;
    COCTRLPColorStatic m_prefixLabel;
    COCTRLPEdit m_prefix;
    COCTRLPColorStatic m_prefixAssessment;
};
