// COCTRLPScrollableOptionsGroup: the pages of one category of an option
// list, with the title, description and picture its header shows. The
// group owns its pages.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

class COCTRLPInformationBox;
class COCTRLPScrollableOptionsDialog;

class COCTRLPScrollableOptionsGroup {
public:
    COCTRLPScrollableOptionsGroup() = default;
    ~COCTRLPScrollableOptionsGroup();
    COCTRLPScrollableOptionsGroup(const COCTRLPScrollableOptionsGroup&) = delete;
    COCTRLPScrollableOptionsGroup& operator=(const COCTRLPScrollableOptionsGroup&) = delete;

    // Clears the box and shows the group's texts and picture in it.
    void ApplyToBox(COCTRLPInformationBox* box) const;
    // The show hook of every page, then the page shown or hidden.
    void ShowPages(BOOL show);
    // Places the pages one below the other from startY; returns the largest
    // right edge (at least the width) and the final y.
    CPoint LayoutPages(int startY, int width, const CRect& client, int margin, int gap);
    int GetRequiredWidth(int clientWidth, int leftOffset) const;
    BOOL ContainsPage(const COCTRLPScrollableOptionsDialog* page) const;
    COCTRLPScrollableOptionsDialog* FindPage(int templateId) const;
    COCTRLPScrollableOptionsDialog* FindPage(LPCTSTR name) const;
    // Refresh of the first page with the template (or name); its answer.
    BOOL RefreshPage(int templateId);
    BOOL RefreshPage(LPCTSTR name);
    // SaveOptions of every page in order, stopping at the first FALSE.
    BOOL SaveAll();
    // Every occurrence of the page leaves the group (the page is not deleted).
    void RemovePage(const COCTRLPScrollableOptionsDialog* page);
    // Destroys and deletes every page.
    void DeleteAllPages();

    int64_t id = 0;
    CString title;
    CString description;
    int bitmapId = 0;
    COLORREF transparentColor = 0xFFFFFFFFu;
    std::vector<COCTRLPScrollableOptionsDialog*> pages;
};
