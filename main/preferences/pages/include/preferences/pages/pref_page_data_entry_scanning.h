// CPrefPageDataEntry_Scanning: "Barcode Scanning": the options of scanned
// patient data and a live test field: 1.5 s after the last character a
// scanner typed, the barcode plug-ins are asked to recognise and decode it.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/edit.h"
#include "preferences/check_box_page.h"
#include "utility_ui/window_timer.h"

class CPrefPageDataEntry_Scanning : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13096;
    static constexpr UINT IDC_ENABLE = 1248;
    static constexpr UINT IDC_PROCEED_IMMEDIATELY = 1250;
    static constexpr UINT IDC_IDS_ONLY = 1251;
    static constexpr UINT IDC_OTHER_ID_AS_PRIMARY = 1252;
    static constexpr UINT IDC_UNUSED_ID_AS_OTHER = 1253;
    static constexpr UINT IDC_TEST_HEADING = 1160;
    static constexpr UINT IDC_TEST_FIELD = 1518;
    static constexpr UINT IDC_TEST_RESULT = 1519;
    // The pause after the last character that ends a scan.
    static constexpr UINT kScanPause = 1500;

    CPrefPageDataEntry_Scanning();
    ~CPrefPageDataEntry_Scanning() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

    // Identifies and decodes the test field's text into the result label.
    void RunScanTest();
    COSPTimer& GetScanTimer() { return m_scanTimer; }

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 60; }
    void OnTimer(UINT_PTR id) override;

private:
    COCTRLPColorStatic m_testHeading;
    CEdit m_testField;
    COCTRLPColorStatic m_testResult;
    COSPTimer m_scanTimer;
};
