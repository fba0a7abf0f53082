// CCompareViewsDlg: what the compare views (Compare Images, the bitewing
// series and the historical compare) have alike: Done, Show Text, Link
// Views, the real-time filter button with its pop-up, the status line that
// hosts the program's progress, the viewers' notifications (one tool for
// all, the copy permission and its audit), shown maximised. Each view
// brings its viewers, where they go and how their pictures are made again
// after the filter changed.
#pragma once

#include <memory>
#include <vector>

#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "imaging_ui/image_viewer_control.h"

class CToolTipCtrl;

class CCompareViewsDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDC_DONE = 2;
    static constexpr UINT IDC_SHOW_TEXT = 3;
    static constexpr UINT IDC_LINK_VIEWS = 4;
    static constexpr UINT IDC_FILTER = 1665;
    static constexpr UINT IDC_STATUS = 1001;

    CCompareViewsDlg(UINT idd, const char* caption);
    ~CCompareViewsDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    COCTRLPButtonWithHelp& GetDoneButton() { return m_done; }
    COCTRLPButtonWithHelp& GetShowTextButton() { return m_showText; }
    COCTRLPButtonWithHelp& GetLinkViewsButton() { return m_linkViews; }
    COCTRLPBitmapButton& GetFilterButton() { return m_filter; }
    COCTRLPGraphicButtonListCtrl* GetFilterList() const { return m_filterPopup.GetList(); }
    // The grid area of the viewers (client coordinates): above the status line.
    virtual CRect GetGridArea() const;

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Called once the common controls are styled and the window is shown:
    // the view's viewers are made and filled.
    virtual void LoadViews() = 0;
    virtual std::vector<COIPImageViewerControl*> ShownViewers() = 0;
    // The viewers into the grid area.
    virtual void ArrangeViews(const CRect& grid) = 0;
    // The pictures made again after the real-time filter changed.
    virtual void Refilter() = 0;
    // A picture of the viewer went to the clipboard.
    virtual void RecordCopy(HWND viewer) = 0;

    // The common controls along the bottom, then the viewers.
    void Arrange();
    void ApplyShowText();
    void ApplyLinkViews();

    COCTRLPButtonWithHelp m_done, m_showText, m_linkViews;
    COCTRLPBitmapButton m_filter;
    COCTRLPColorStatic m_status;

private:
    LRESULT OnViewerNotice(WPARAM code, LPARAM value);

    mutable COCTRLPGraphicButtonPopup m_filterPopup;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    CWnd* m_previousStatusHost = nullptr;
    BOOL m_statusHosted = FALSE;
};
