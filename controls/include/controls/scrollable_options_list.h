// COCTRLPScrollableOptionsList: the scrolling window that holds option
// pages in groups and shows the pages of the current group one below the
// other under a header box naming the group. Pages are stretched to the
// list's width (or centred), scrolled when they do not fit, and painted over
// one shared background. Every length in inches is turned into pixels of the
// list's screen.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/information_box.h"
#include "controls/scrollable_options_dialog.h"
#include "controls/scrollable_options_group.h"
#include "utility_ui/background.h"
#include "utility_ui/scroll_window.h"

inline constexpr const char* kScrollableOptionsListClass = "OCTRLPScrollableOptionsList";

class COCTRLPScrollableOptionsList : public COWPScrollWnd {
public:
    COCTRLPScrollableOptionsList();
    ~COCTRLPScrollableOptionsList() override;

    // TRUE at once when the window exists; otherwise the window of the
    // list's class is made with an empty title.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0) override;
    BOOL Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0);
    // In the place of the parent's child with that id; FALSE without either.
    virtual BOOL CreateInPlace(UINT itemId, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0);
    virtual BOOL EnableControl(BOOL enable);

    COCTRLPScrollableOptionsGroup* SetGroupText(int64_t groupId, LPCTSTR title, LPCTSTR description, int bitmapId,
                                                COLORREF transparentColor);
    // The group takes the page, which is made as a child of the list; null
    // for a null page.
    COCTRLPScrollableOptionsDialog* AddPage(int64_t groupId, COCTRLPScrollableOptionsDialog* page);
    void SelectGroup(int64_t groupId);
    COCTRLPScrollableOptionsGroup* FindGroup(int64_t groupId, BOOL create);
    COCTRLPScrollableOptionsGroup* FindGroupOfPage(const COCTRLPScrollableOptionsDialog* page) const;
    COCTRLPScrollableOptionsGroup* GetCurrentGroup() const { return currentGroup; }

    COCTRLPScrollableOptionsDialog* FindPage(int templateId) const;
    COCTRLPScrollableOptionsDialog* FindPage(LPCTSTR name) const;
    COCTRLPScrollableOptionsDialog* FindPage(int templateId, int64_t groupId);
    COCTRLPScrollableOptionsDialog* FindPage(LPCTSTR name, int64_t groupId);
    // Refresh of the first matching page of each group in turn until one
    // answers TRUE.
    BOOL RefreshPage(int templateId);
    BOOL RefreshPage(LPCTSTR name);
    BOOL SavePage(int templateId);
    BOOL SavePage(LPCTSTR name);
    BOOL SavePage(int templateId, int64_t groupId);
    BOOL SavePage(LPCTSTR name, int64_t groupId);
    // Every page of every group in order; FALSE at the first page that refuses.
    BOOL SaveAll();
    int GetAllPages(std::vector<COCTRLPScrollableOptionsDialog*>& pages) const;
    int GetPagesWithTemplate(int templateId, std::vector<COCTRLPScrollableOptionsDialog*>& pages) const;

    void SetHideHeader(BOOL hide);
    void SetMargin(double inches);
    void SetPageGap(double inches);
    void SetPageSpacing(int templateId, double before, double after);
    COLORREF GetBackgroundColor() const { return background.m_color; }
    void RecalcLayout();
    void DeleteAllGroups();

    // Pixels of 1, 1/2, 1/4 and 1/8 inch.
    int InchPixels(double inches);

    COSPBackground background;
    COCTRLPInformationBox headerBox;
    double marginInches = 0.25;
    double pageGapInches = 0.25;
    double headerHeightInches = 0.75;
    int cachedPixels[4] = {0, 0, 0, 0};
    BYTE hideHeader = FALSE;
    std::vector<COCTRLPScrollableOptionsGroup*> groups;
    COCTRLPScrollableOptionsGroup* currentGroup = nullptr;

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
