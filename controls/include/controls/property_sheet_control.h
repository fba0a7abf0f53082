// COCTRLPPropertySheetControl: a property sheet that lives as a child control
// of an ordinary dialog. The owner puts a placeholder control in its dialog,
// creates the sheet on it after adding the pages, and the sheet takes the
// placeholder's place and size. With its tabs hidden it is a plain page host
// whose active page always covers the whole sheet.
#pragma once

#include "platform/afx.h"
#include "platform/ui/property_sheet.h"
#include "utility_ui/background.h"

class COCTRLPPropertySheetControl : public CPropertySheet {
public:
    explicit COCTRLPPropertySheetControl(UINT selectPage = 0);
    ~COCTRLPPropertySheetControl() override;

    // FALSE, making nothing, without a placeholder or without WS_CHILD in the
    // style; owners pass WS_CHILD | WS_VISIBLE.
    BOOL Create(CWnd* placeholder, DWORD style, DWORD exStyle = 0) override;
    // The control cannot run as a modal sheet: IDCANCEL at once.
    INT_PTR DoModal() override;
    // Moves the sheet from the placeholder into the dialog, in the
    // placeholder's place and size, right behind it in the z-order.
    BOOL OnInitDialog() override;
    // With the tabs hidden, the new page is fitted to the sheet at once.
    BOOL SetActivePage(int index) override;
    BOOL SetActivePage(CPropertyPage* page) override;
    void HideTabs();
    // Translates the tab captions (owners call it again after creation).
    void TranslateTabs();
    // With the tabs hidden: the page onto the sheet's client rectangle.
    void FitPage(CPropertyPage* page);
    // The page's right and bottom edges onto the sheet's client area.
    void StretchPage(CPropertyPage* page);
    // Ctrl+Tab does not switch pages here; Tab alone still moves the focus.
    BOOL PreTranslateMessage(MSG* msg) override;

    BOOL tabsHidden = FALSE;
    COSPBackground background;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
};
