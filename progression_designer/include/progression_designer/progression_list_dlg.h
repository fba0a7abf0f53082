// CProgressionListDlg: Stagewright's main window. It lists every
// progression file of the progression folder, shows the one picked (name,
// description, a summary and a chart of its shots) and creates, duplicates,
// edits and deletes them; each change is saved at once. Closing it ends the
// program.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "controls/progression_tooth_chart.h"
#include "controls/tooth_progression.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"

class CProgressionListDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT IDC_LIST = 1001;
    static constexpr UINT IDC_NAME = 1003;
    static constexpr UINT IDC_DESCRIPTION = 1005;
    static constexpr UINT IDC_CHART = 1006;
    static constexpr UINT IDC_BUTTONS = 1007;
    static constexpr UINT IDC_SUMMARY = 1008;
    static constexpr UINT IDC_OPTIONS = 3;
    static constexpr UINT ID_CREATE = 1009;
    static constexpr UINT ID_DELETE = 1010;
    static constexpr UINT ID_EDIT = 1011;
    static constexpr UINT ID_DUPLICATE = 1012;
    static constexpr const char* kPickText = "<Pick an entry from the list above>";

    explicit CProgressionListDlg(CWnd* parent = nullptr);
    ~CProgressionListDlg() override;

    BOOL OnInitDialog() override;

    // Scans the progression folder again and shows the list without a selection.
    void Refresh();

    CListCtrl& GetList() { return m_list; }
    const COSPImageList& GetRowImages() const { return m_rowImages; }
    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    COCTRLPColorStatic& GetNameStatic() { return m_name; }
    COCTRLPColorStatic& GetDescriptionStatic() { return m_description; }
    COCTRLPColorStatic& GetSummaryStatic() { return m_summary; }
    COCTRLPToothControl_HumanProgression& GetChart() { return m_chart; }
    const COSPToothProgression& GetCurrent() const { return m_current; }
    const CStringArray& GetFiles() const { return m_files; }

protected:
    void CreateControls() override;
    void PlaceWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    void SelectionChanged();
    void ShowSelection();
    // Runs the progression dialog over a copy of the progression; TRUE with
    // the edited progression in it after OK.
    BOOL EditInDialog(COSPToothProgression& progression);
    void SaveAsNew(COSPToothProgression& progression);
    void CreateNew();
    void Duplicate();
    void Edit();
    void Delete();
    BOOL HasSelection();

    COSPToothProgression m_current;
    CStringArray m_files;
    tagOSPTeethSelection m_chartSelection{};
    COCTRLPGraphicButtonListCtrl m_buttons;
    COSPImageList m_rowImages;  // declared first: the list draws from it until it goes
    CListCtrl m_list;
    COCTRLPColorStatic m_name, m_description, m_summary;
    COCTRLPToothControl_HumanProgression m_chart;
    COCTRLPButtonWithHelp m_options;
};

// The summary under a progression: empty without shots, else the count and
// one line each for prompted and continuous shots and for the dentition.
CString DescribeProgressionSummary(const COSPToothProgression& progression);
