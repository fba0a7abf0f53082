// CSelectProgressionDlg: every progression file of the program folder as a
// tooth-chart preview, four at a time with a scroll bar by rows of two; a
// click on a preview chooses it (path out, name to the top of the recently
// used list). Its hidden command 3 runs the progression designer and loads
// the list again once that program ends.
#pragma once

#include <memory>
#include <vector>

#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "controls/progression_tooth_chart.h"
#include "controls/teeth_definition.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/static_ctrl.h"

// A preview chart: any click on it is a choice, sent to the parent as the
// chart's command.
class CProgressionPreviewChart : public COCTRLPToothControl_HumanProgression {
protected:
    void OnLButtonUp(UINT flags, CPoint point) override;
};

class CSelectProgressionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26006;
    static constexpr UINT IDC_TITLE = 1160;
    static constexpr UINT IDC_BUTTONS = 1234;
    static constexpr UINT IDC_SCROLL = 26017;
    static constexpr UINT ID_DESIGNER = 3;
    static constexpr UINT kChartIds[4] = {26011, 26014, 26018, 26021};
    static constexpr UINT kTitleIds[4] = {26012, 26015, 26019, 26022};
    static constexpr UINT kDescriptionIds[4] = {26013, 26016, 26020, 26023};

    explicit CSelectProgressionDlg(CWnd* parent = nullptr);
    ~CSelectProgressionDlg() override;

    BOOL OnInitDialog() override;

    // Out: the chosen file's full path, empty until a choice.
    CString m_chosenPath;

    void LoadProgressions();
    void ShowPreviews();
    // The designer program's path: "Stagewright" in the program's folder.
    static CString GetDesignerPath();

    int GetProgressionCount() const { return static_cast<int>(m_progressions.size()); }
    const COSPToothProgression* GetProgression(int index) const { return m_progressions[static_cast<size_t>(index)].get(); }
    CScrollBar& GetScrollBar() { return m_scroll; }
    CProgressionPreviewChart& GetChart(int preview) { return m_charts[preview]; }
    CStatic& GetTitle(int preview) { return m_titles[preview]; }
    CStatic& GetDescription(int preview) { return m_descriptions[preview]; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnDestroy() override;

private:
    void Choose(int preview);
    void RunDesigner();

    CStatic m_heading;
    CProgressionPreviewChart m_charts[4];
    CStatic m_titles[4];
    CStatic m_descriptions[4];
    CScrollBar m_scroll;
    COCTRLPGraphicButtonListCtrl m_buttons;
    CButton m_cancel, m_designer;
    std::vector<std::unique_ptr<COSPToothProgression>> m_progressions;
    COSPToothProgression m_empty;
    COSPTeethDefinition m_definition;
    tagOSPTeethSelection m_selection{};
};

// The lines under a progression's description; empty without entries.
CString DescribeProgressionContents(const COSPToothProgression& progression);
