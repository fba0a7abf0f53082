// CSelectTeethDlg: one human tooth chart; the teeth the operator picks (or
// none, by "Clear Selection") and the species group are the answer. It
// closes with OK as soon as a selection names a tooth.
#pragma once

#include <cstdint>

#include "controls/teeth_definition.h"
#include "controls/tooth_selection_control.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "utility/teeth_selection.h"

class CSelectTeethDlg : public CDialog {
public:
    static constexpr UINT IDD = 299;
    static constexpr UINT IDC_CHART = 1517;
    static constexpr UINT IDC_CLEAR = 1677;
    static constexpr UINT IDC_OPTIONS = 24008;

    explicit CSelectTeethDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // However it closes, its rectangle is kept for the next time it opens.
    BOOL DestroyWindow() override;

    // In and out.
    uint64_t m_adultTeeth = 0;
    uint64_t m_deciduousTeeth = 0;
    uint32_t m_speciesGroup = 0;
    // In: the screen point to open at; (0, 0) for none: then it opens where
    // it last closed (the workstation's configuration keeps the rectangle).
    CPoint m_position{0, 0};

    COCTRLPToothControl_Human& GetChart() { return m_chart; }
    CButton& GetClearButton() { return m_clear; }
    CButton& GetOptionsButton() { return m_options; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSelectionDone();

    COCTRLPToothControl_Human m_chart;
    CButton m_clear, m_options;
    COSPTeethDefinition m_definition;
    tagOSPTeethSelection m_working{};
};
