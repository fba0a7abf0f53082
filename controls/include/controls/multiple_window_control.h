// Several panes in one place, like an accordion laid on its side: each pane
// belongs to a tall button; the buttons up to the active one stand at the
// left edge, those after it at the right edge, and the active entry's pane
// fills the space between. A click on a button activates its entry. An
// optional first button (key 0) stands left of all others and never owns the
// middle. The control owns its entries (and so their buttons).
#pragma once

#include <memory>
#include <vector>

#include "controls/multiple_window_control_entry.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

class COCTRLPMultipleWindowControl : public CWnd {
public:
    COCTRLPMultipleWindowControl();
    ~COCTRLPMultipleWindowControl() override;

    // Key 0 is the first button; any other key the entry with that key.
    // With create a missing one is made (which needs the control's window);
    // null when there is none.
    COCTRLPMultipleWindowControlEntry* GetEntry(int key, BOOL create);
    void SetFirstCaption(LPCTSTR text);
    void SetEntry(int key, LPCTSTR caption, CWnd* window, BOOL ownsWindow);
    void SetEntryColor(int key, COLORREF color);
    // FALSE when there is no such entry or the bitmap cannot be loaded.
    BOOL SetEntryPicture(int key, UINT resourceId, COLORREF transparent);
    void SetEntryBackground(int key, COLORREF first, COLORREF second);
    void FitEntryFont(int key);
    void FitEntryWidth(int key);
    CWnd* GetEntryWindow(int key);
    // Every entry becomes active exactly when its key is the one given.
    void Activate(int key);
    COCTRLPMultipleWindowControlEntry* GetActiveEntry() const;
    void RemoveAll();
    int GetEntryCount() const { return static_cast<int>(entries.size()); }
    COCTRLPMultipleWindowControlEntry* GetEntryAt(int index) const;

    virtual void Enable(BOOL enable);
    // Paints the background and, when a layout is needed, arranges.
    virtual void Paint(CDC* dc);
    // Places the buttons and the active pane over the client area.
    void Arrange();

    COSPBackground background;
    std::unique_ptr<COCTRLPMultipleWindowControlEntry> firstButton;
    std::vector<std::unique_ptr<COCTRLPMultipleWindowControlEntry>> entries;
    COLORREF entryBackgroundColors[2] = {RGB(0, 0, 255), RGB(0, 0, 0)};
    int leftMargin = 5;
    int captionInset = 5;
    int rightMargin = 5;
    int bottomMargin = 5;
    int newButtonWidth = 50;  // the margins are added to it
    int captionSize = 120;    // tenths of a point
    BOOL layoutNeeded = FALSE;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<COCTRLPMultipleWindowControlEntry> MakeEntry(int key);
    void Relayout();
    // Places a pane over a rectangle of this control's client area,
    // whichever window is its parent.
    void PlacePane(CWnd* pane, const CRect& rect);
};
