// CProgressionDlg: one tooth progression: its name, its description and its
// ordered shots, with a chart that draws where each shot lies. The caller
// copies a progression in, runs the dialog and copies it out after OK;
// nothing is saved here.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "controls/progression_tooth_chart.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_progression.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"

class CProgressionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 103;
    static constexpr UINT IDC_SHOTS = 1001;
    static constexpr UINT IDC_NAME_LABEL = 1002;
    static constexpr UINT IDC_NAME = 1003;
    static constexpr UINT IDC_DESCRIPTION_LABEL = 1004;
    static constexpr UINT IDC_DESCRIPTION = 1005;
    static constexpr UINT IDC_CHART = 1006;
    static constexpr UINT IDC_BUTTONS = 1007;
    static constexpr UINT IDC_OPTIONS = 3;
    static constexpr UINT ID_ADD = 1009;
    static constexpr UINT ID_DELETE = 1010;
    static constexpr UINT ID_EDIT = 1011;
    static constexpr UINT ID_UP = 1012;
    static constexpr UINT ID_DOWN = 1013;
    // The chart's word: wParam 0 a click on a shot's mark, 1 a double click;
    // lParam the shot's index.
    static constexpr UINT kChartShot = 1124;
    static constexpr const char* kNoShotsText =
        "There are currently no shots defined in this progression.  Click on the 'Add New Shot' option to add "
        "additional shots to this progression.";

    explicit CProgressionDlg(CWnd* parent = nullptr);
    ~CProgressionDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    COSPToothProgression m_progression;

    CListCtrl& GetShotList() { return m_shots; }
    const COSPImageList& GetShotImages() const { return m_shotImages; }
    CEdit& GetNameEdit() { return m_name; }
    CEdit& GetDescriptionEdit() { return m_description; }
    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    COCTRLPToothControl_HumanProgression& GetChart() { return m_chart; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }
    // The selected shot's index, -1 without one (or on the "no shots" row).
    int SelectedShot();
    // "N/A", "Up", "Down", "Left", "Right", else "Unknown".
    static CString OrientationText(uint32_t orientation);

protected:
    void CreateControls() override;
    void PlaceWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    void FillShotList(BOOL select, int index);
    void UpdateSelection();
    void AddShot();
    void EditShot();
    void DeleteShot();
    void MoveShot(BOOL up);
    void OnChartShot(WPARAM what, LPARAM index);

    COSPTeethDefinition m_definition;
    tagOSPTeethSelection m_chartSelection{};
    COCTRLPGraphicButtonListCtrl m_buttons;
    COCTRLPColorStatic m_nameLabel, m_descriptionLabel;
    CEdit m_name, m_description;
    COCTRLPToothControl_HumanProgression m_chart;
    COSPImageList m_shotImages;  // declared first: the list draws from it until it goes
    CListCtrl m_shots;
    COCTRLPButtonWithHelp m_options, m_ok, m_cancel;
};

// Every column as wide as its widest text, at least 30, plus 20 (the first
// one adds 16 for its picture).
void SizeDesignerColumns(CListCtrl& list);
