// COCTRLPFontComboBox: the designer's font picker. A self-drawn drop-down
// box whose open list draws every face name in its own font, with its own
// scroll bar. Four windows: the box (which owns the rest), the edit showing
// the chosen face, the list and the list's scroll bar. It notifies nobody;
// the owner reads the chosen face when it needs it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/edit.h"
#include "platform/ui/gdi.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/static_ctrl.h"

class COCTRLPFontComboBox;

// One face as the font enumeration reported it.
struct tagOCTRLPFontEntry {
    LOGFONT font;
    uint32_t fontType;
};
static_assert(sizeof(tagOCTRLPFontEntry) == 64);

class COCTRLPFCBEdit : public CEdit {
public:
    static constexpr UINT kId = 1450;
    COCTRLPFontComboBox* box = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class COCTRLPFCBList : public CStatic {
public:
    static constexpr UINT kId = 1451;
    BOOL Create(const RECT& rect, COCTRLPFontComboBox* owner);
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    // The row under a point of the list's client area, or -1.
    int RowAt(CPoint point);

    COCTRLPFontComboBox* box = nullptr;
    int topIndex = 0;
    int hoverIndex = -1;
};

class COCTRLPFCBScrollBar : public CScrollBar {
public:
    static constexpr UINT kId = 1452;
    COCTRLPFontComboBox* box = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class COCTRLPFontComboBox : public CStatic {
public:
    static constexpr int kButtonWidth = 16;
    static constexpr int kExtraHeight = 8;
    static constexpr int kMaximumVisibleItems = 6;
    static constexpr UINT kRepaintTimer = 1;

    COCTRLPFontComboBox();
    ~COCTRLPFontComboBox() override;

    // The box in place of its placeholder rectangle.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    BOOL Initialize();
    BOOL FillFonts();
    void SetItemFontSize(int points);
    BOOL Select(int index);
    BOOL SelectFace(const char* name);
    CString GetSelectedFace() const;
    void ShowList(BOOL open);
    void Layout();
    void UpdateScrollBar();

    // The scroll range's extra rows that keep the thumb at least 30 pixels
    // long in a track of that many pixels.
    static int ScrollExtra(int track, int visible, int count);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const tagOCTRLPFontEntry& GetEntry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    int GetSelectedIndex() const { return m_selected; }
    int GetVisibleItems() const { return m_visibleItems; }
    int GetItemHeight() const { return m_itemHeight; }
    BOOL IsDropped() const { return m_dropped; }
    BOOL IsScrollBarShown() const;
    CRect GetButtonRect() const { return m_buttonRect; }
    CSize GetClosedSize() const { return CSize(m_closedWidth, m_closedHeight); }

    COCTRLPFCBEdit& Edit() { return m_edit; }
    COCTRLPFCBList& List() { return m_list; }
    COCTRLPFCBScrollBar& ScrollBar() { return m_scrollBar; }

    // The list's mouse and keys reach the box through these.
    void HandleKey(UINT key);
    void ClickAt(CPoint point);
    void CloseList();

    uint32_t fontTypeMask = 7;
    int listWidthOverride = -1;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnTimer(UINT_PTR id) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class COCTRLPFCBList;
    void PaintBox(CDC& dc);
    void PaintList(CDC& dc);
    void ResizeBox();
    CRect ParentClientOfBox(CRect& boxInParent);

    std::vector<tagOCTRLPFontEntry> m_entries;
    int m_itemFontHeight = 24;
    int m_selected = -1;
    int m_buttonState = 0;
    int m_visibleItems = 0;
    int m_listHeight = 0;
    int m_itemHeight = 0;
    BOOL m_filling = FALSE;
    BOOL m_initialised = FALSE;
    BOOL m_dropped = FALSE;
    int m_closedWidth = 0, m_closedHeight = 0;
    int m_droppedWidth = 0, m_droppedHeight = 0;
    CRect m_buttonRect, m_listRect;
    COCTRLPFCBEdit m_edit;
    COCTRLPFCBList m_list;
    COCTRLPFCBScrollBar m_scrollBar;
};
