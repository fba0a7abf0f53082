// CPreferencesDlg: the modal "Preferences and Options" dialog. Thirteen
// category buttons on the left choose which group of the one scrolling
// options list is shown; every page is made (and filled from the
// configuration store) when the dialog opens. OK lets each page, category by
// category, validate and store its values, then writes both configuration
// files; a page that refuses keeps the dialog open. Closing, by OK or
// Cancel, writes the per-computer file again; only a successful OK writes
// the shared one.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "controls/scrollable_options_list.h"
#include "platform/ui/static_ctrl.h"

class CPreferencesDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 130;
    static constexpr UINT IDC_STATUS = 1001;
    static constexpr UINT IDC_CATEGORIES = 1234;
    static constexpr UINT IDC_OPTIONS_PLACE = 1000;
    static constexpr UINT IDC_OPTIONS = 124;
    static constexpr UINT kIcon = 128;
    // The current category's button stands out from the navy list in this colour.
    static constexpr COLORREF kCurrentCategoryColour = 0xA05000;

    explicit CPreferencesDlg(CWnd* parent = nullptr);
    ~CPreferencesDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DestroyWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    COCTRLPScrollableOptionsList& GetOptionsList() { return m_options; }
    COCTRLPGraphicButtonListCtrl& GetCategoryList() { return m_categories; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }
    COCTRLPColorStatic& GetStatusLine() { return m_status; }
    // The id of the category shown now.
    UINT GetCurrentCategory() const { return m_currentCategory; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    void AddCategories();
    void CreatePages();
    void OnCategoryClicked(UINT id);

private:
    void Layout();
    void MarkCurrentCategory(UINT id);

    COCTRLPColorStatic m_status;
    COCTRLPGraphicButtonListCtrl m_categories;
    COCTRLPButtonWithHelp m_ok;
    COCTRLPButtonWithHelp m_cancel;
    CWnd* m_previousStatusHost = nullptr;
    BOOL m_statusHosted = FALSE;
    CStatic m_optionsPlace;
    COCTRLPScrollableOptionsList m_options;
    UINT m_currentCategory = 0;
};
