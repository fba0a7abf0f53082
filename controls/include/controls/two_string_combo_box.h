// An owner-drawn combo box whose items carry two texts and a 64-bit value:
// the first text bold in its own colour, the second in a normal font and
// another colour, side by side (the first in a column of its own, the second
// right-aligned) or stacked. Dialogs keep identifiers in the values.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/combo_box.h"
#include "platform/ui/gdi.h"

// One item's record, owned by the combo box.
struct tagOCTRLP2StringItem {
    char firstText[128];   // at most 127 bytes kept, cut at a character boundary
    char secondText[256];  // at most 255
    uint64_t value;
};
static_assert(sizeof(tagOCTRLP2StringItem) == 392);

class COCTRLP2StringComboBox : public CComboBox {
public:
    static constexpr uint64_t kNoValue = ~uint64_t{0};

    COCTRLP2StringComboBox();
    ~COCTRLP2StringComboBox() override;

    // Always owner-drawn with variable heights.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL DestroyWindow() override;

    int AddItem(LPCTSTR firstText, LPCTSTR secondText);
    // The text split at its first line feed.
    int AddItemText(LPCTSTR text);
    void ResetContent();
    // The first item from start (0 when start is out of range) whose first
    // text equals the text, case-sensitive; -1 when none.
    int FindString(int start, LPCTSTR text) const;
    int SelectString(int start, LPCTSTR text);
    int SetItemData64(int index, DWORD low, DWORD high);
    // All bits set for an index without item; 0 for an item without record.
    uint64_t GetItemData64(int index) const;
    uint64_t GetSelectedItemData64(DWORD defaultLow, DWORD defaultHigh) const;
    // The first item with the value, else item 0.
    void SelectItemData64(DWORD low, DWORD high);
    int GetItemText(int index, CString& text) const;
    CString GetSelectedText() const;
    bool IsSelectedText(LPCTSTR text) const;
    void SetWordWrap(BOOL on);
    void SetStacked(BOOL on);
    void SetSingleColumn(BOOL on);
    void SetFirstColor(COLORREF colour);
    void SetSecondColor(COLORREF colour);
    void FreezeColumnWidth(BOOL on);
    void UpdateItemHeight(int index);
    void ComputeColumnWidth();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The item data is a text: the two strings separated by a line feed.
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    int CompareItem(LPCOMPAREITEMSTRUCT item) override;
    void DeleteItem(LPDELETEITEMSTRUCT item) override;

    tagOCTRLP2StringItem* RecordOf(int index) const;
    void BuildFonts();

    std::unique_ptr<CFont> firstFont;
    std::unique_ptr<CFont> secondFont;
    COLORREF firstColor = 0xFF0000;
    COLORREF secondColor = 0x800000;
    BOOL wordWrap = FALSE;
    BOOL stacked = FALSE;
    BOOL firstColumn = TRUE;
    int firstColumnWidth = 0;
    int stackedSpacing = 4;
    BOOL frozenWidth = FALSE;
    DWORD reserved = 0;

protected:
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;

private:
    void InvalidateIfLive(BOOL erase);
};

// A whole number from low to high: OSPRandomValue(low, high) + 0.5, truncated.
UINT OCTRLPRandomInRange(UINT low, UINT high);
