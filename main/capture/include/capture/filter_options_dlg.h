// The small dialogs that edit one enhancement filter's parameters in place:
// up to three levels, a mask size with an optional level, and the trim
// colour with its tolerance. The chain editor opens the one that belongs to
// the filter's type id and refreshes its list after OK; Cancel leaves the
// filter untouched, and a refused value keeps the dialog open.
#pragma once

#include "capture/filter_base_object.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/grip_spin_ctrl.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"

// What the three share: the header, OK and Cancel, the program background.
class CFilterOptionsDlgBase : public CDialog {
public:
    static constexpr UINT IDC_HEADER = 1160;

    CFilterOptionsDlgBase(UINT templateId, CWnd* parent);

    BOOL OnInitDialog() override;

    // Set by the caller before the dialog runs.
    CFilterBaseObject* m_filter = nullptr;

    COCTRLPColorStatic& GetHeader() { return m_header; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    virtual void SetupControls() = 0;
    virtual BOOL DrawButtonsOnBackground() const { return FALSE; }
    BOOL OnEraseBkgnd(CDC* dc) override;
    void CreateButtons(int top);
    int TypeId() const { return m_filter ? m_filter->GetTypeId() : 0; }

    COCTRLPColorStatic m_header;
    COCTRLPButtonWithHelp m_ok;
    COCTRLPButtonWithHelp m_cancel;
};

class CFilterOptions_LevelsDlg : public CFilterOptionsDlgBase {
public:
    static constexpr UINT IDD = 24022;
    // Per row: label, edit, spin button, range text.
    static constexpr UINT kRowIds[3][4] = {
        {24048, 24049, 24051, 24050}, {24057, 24055, 24056, 24058}, {24061, 24059, 24060, 24062}};

    explicit CFilterOptions_LevelsDlg(CWnd* parent = nullptr);

    void OnOK() override;
    static BOOL Handles(int typeId);

    COCTRLPColorStatic& GetLabel(int row) { return m_labels[row]; }
    CEdit& GetEdit(int row) { return m_edits[row]; }
    COCTRLPSpinCtrl& GetSpin(int row) { return m_spins[row]; }
    COCTRLPColorStatic& GetRangeText(int row) { return m_ranges[row]; }

protected:
    void CreateControls() override;
    void SetupControls() override;

private:
    int ReadRow(int row) const;
    void ShowRow(int row, BOOL show);
    void SetRow(int row, int lower, int upper, int value, const char* range);

    COCTRLPColorStatic m_labels[3];
    CEdit m_edits[3];
    COCTRLPSpinCtrl m_spins[3];
    COCTRLPColorStatic m_ranges[3];
};

class CFilterOptions_MaskDlg : public CFilterOptionsDlgBase {
public:
    static constexpr UINT IDD = 24021;
    static constexpr UINT IDC_MASK_LABEL = 24042;
    static constexpr UINT IDC_MASK = 1522;
    static constexpr UINT IDC_LEVEL_LABEL = 24043;
    static constexpr UINT IDC_LEVEL = 24046;
    static constexpr UINT IDC_SPIN = 24047;
    static constexpr UINT IDC_RANGE = 24044;

    explicit CFilterOptions_MaskDlg(CWnd* parent = nullptr);

    void OnOK() override;
    static BOOL Handles(int typeId);

    void SelectMaskSize(int size);
    int GetSelectedMaskSize() const;

    CComboBox& GetMaskCombo() { return m_mask; }
    CEdit& GetLevelEdit() { return m_level; }
    COCTRLPSpinCtrl& GetSpin() { return m_spin; }
    COCTRLPColorStatic& GetRangeText() { return m_range; }

protected:
    void CreateControls() override;
    void SetupControls() override;

private:
    COCTRLPColorStatic m_maskLabel;
    CComboBox m_mask;
    COCTRLPColorStatic m_levelLabel;
    CEdit m_level;
    COCTRLPSpinCtrl m_spin;
    COCTRLPColorStatic m_range;
};

class CFilterOptions_TrimDlg : public CFilterOptionsDlgBase {
public:
    static constexpr UINT IDD = 26008;
    static constexpr UINT IDC_COLOR_LABEL = 1003;
    static constexpr UINT IDC_COLOR = 1004;
    static constexpr UINT IDC_TOLERANCE_LABEL = 1005;
    static constexpr UINT IDC_TOLERANCE = 1008;
    static constexpr UINT IDC_SPIN = 1009;

    explicit CFilterOptions_TrimDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    static BOOL Handles(int typeId) { return typeId == 20; }

    void SelectTrimColor(int grey);
    int GetSelectedTrimColor() const;
    void SetTolerance(unsigned value);
    unsigned GetTolerance() const;

    CComboBox& GetColorCombo() { return m_colour; }
    CEdit& GetToleranceEdit() { return m_tolerance; }
    CSpinButtonCtrl& GetSpin() { return m_spin; }

protected:
    void CreateControls() override;
    void SetupControls() override;
    BOOL DrawButtonsOnBackground() const override { return TRUE; }

private:
    COCTRLPColorStatic m_colourLabel;
    CComboBox m_colour;
    COCTRLPColorStatic m_toleranceLabel;
    CEdit m_tolerance;
    CSpinButtonCtrl m_spin;
};

// Runs the dialog that belongs to the filter's type. IDOK at once for a
// type without parameters, IDCANCEL for a null filter.
INT_PTR RunFilterOptionsDialog(CFilterBaseObject* filter, CWnd* parent);
