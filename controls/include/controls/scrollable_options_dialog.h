// COCTRLPScrollableOptionsDialog: one option page (a preferences topic, a
// query field page). Pages are small child dialogs that a scrolling list
// (scrollable_options_list.h) stacks by group, each under its own header
// box; the list stretches or centres them, and offers the page lookups,
// refreshes and saves across all pages.
#pragma once

#include <cstdint>

#include "controls/information_box.h"
#include "platform/afx.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "utility_ui/background.h"

class COCTRLPScrollableOptionsList;

class COCTRLPScrollableOptionsDialog : public CDialog {
public:
    explicit COCTRLPScrollableOptionsDialog(UINT templateId, CWnd* parent = nullptr);
    ~COCTRLPScrollableOptionsDialog() override;

    // Validates the controls and writes their values to the settings; on
    // invalid input the page shows its own message and returns FALSE.
    virtual BOOL SaveOptions() = 0;
    // Sets the title and text of the page's header box.
    virtual void InitHeader(COCTRLPInformationBox* box) = 0;

    // The left offset plus the right edge of the design rectangle.
    virtual int GetRequiredWidth(int clientWidth, int leftOffset);
    // Places the page from x, y in a layout width (see the list); returns the
    // page's right and bottom edges.
    virtual CPoint Layout(int x, int y, int width, const CRect& listClient);
    // For a page that depends on another page's values: re-reads them and
    // returns TRUE. The base does nothing and returns FALSE.
    virtual BOOL Refresh();
    // The dialog that owns the list, or the page's parent outside a list.
    virtual CWnd* GetHostWindow();
    virtual COCTRLPScrollableOptionsList* GetList();
    // The list's lookups, refreshes and saves (null, FALSE or -1 outside a list).
    virtual COCTRLPScrollableOptionsDialog* FindPage(LPCTSTR name, int64_t groupId);
    virtual COCTRLPScrollableOptionsDialog* FindPage(int templateId, int64_t groupId);
    virtual COCTRLPScrollableOptionsDialog* FindPage(LPCTSTR name);
    virtual COCTRLPScrollableOptionsDialog* FindPage(int templateId);
    virtual int64_t GetGroupId();
    virtual BOOL RefreshPage(LPCTSTR name);
    virtual BOOL RefreshPage(int templateId);
    virtual BOOL SavePage(LPCTSTR name, int64_t groupId);
    virtual BOOL SavePage(int templateId, int64_t groupId);
    virtual BOOL SavePage(LPCTSTR name);
    virtual BOOL SavePage(int templateId);
    // Shows or hides the header box with the page (hidden whenever the
    // header is), then the page.
    virtual BOOL ShowWindow(int command);
    virtual void OnGroupShown();
    virtual void OnGroupHidden();
    virtual void ExtraHook();
    virtual void SetHideHeader(BOOL hide);
    virtual void SetCenterHorizontally(BOOL centre);
    virtual void SetStretchToBottom(BOOL stretch);
    // Extra space above the header and below the page, in inches.
    virtual void SetSpacing(double before, double after);
    // A tool tip asks for its text: the base answers with an empty text at
    // a maximum width of 600 pixels.
    virtual BOOL OnToolTipNeedText(UINT controlId, NMHDR* notification, LRESULT* result);
    virtual BOOL EraseBackground(CDC* dc);

    BOOL OnInitDialog() override;
    // Enter and Esc inside a page do nothing.
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    COSPBackground background;
    COCTRLPInformationBox headerBox;
    CRect initialClientRect;
    CToolTipCtrl toolTip;
    BYTE hideHeader = FALSE;
    BYTE centerHorizontally = FALSE;
    BYTE stretchToBottom = FALSE;
    double spaceBefore = 0.0;
    double spaceAfter = 0.0;
    int templateId;
    // Key of the by-name lookups (compared case-sensitively).
    CString templateName;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
