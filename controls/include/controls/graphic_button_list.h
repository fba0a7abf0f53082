// A scrolling list of large graphic buttons: each shows a bitmap and up to
// two lines of text, can be disabled, can have its own background, and can
// open a sub-list of further buttons as a pop-up. Separators divide groups;
// the user may reorder the buttons by dragging them. Clicks reach a notify
// window as WM_COMMAND (or a message of its choice).
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"
#include "utility_ui/image_list.h"
#include "utility_ui/message_pump.h"

// Keeps a row of owned entries, buttons and separators alike, and lays them out, scrolls, paints
// and hit-tests them in one window. Callers add entries by id; mouse handling works on positions
// in the entry array, and a click leaves the list as a message to the notify window. Changes to
// entries or settings make the layout stale, and it is computed again before the entries are next
// placed. A sub-list is another object of the same class, owned by its parent list and pointing
// back to it. The pop-up wrapper at the end builds on that to show such a sub-list by itself.
class COCTRLPScrollBar;

// Owns its bitmap, fonts and background through unique_ptr, so an entry can be moved but not
// copied.
struct COCTRLP_GBLCEntry {
    UINT id = 0;
    // 32 bits in 64-bit builds too, so a pointer does not fit there.
    DWORD userData = 0;
    CString name;
    BOOL enabled = TRUE;
    int indent = 0;
    int separatorSize = 0;
    // The list has members of the same names for these three settings; its own start at 0, so -1
    // cannot be mistaken for one of those defaults.
    int imagePosition = -1;  // -1: the list's
    int textAlignment = -1;
    int imageAlignment = -1;
    // Only a mark: the sub-list itself is held in the owning list's subLists.
    BOOL hasSubList = FALSE;
    std::unique_ptr<CBitmap> bitmap;
    // Zeroed, so width and height read 0 until a bitmap has been described here.
    BITMAP bitmapInfo{};
    // A colour made by RGB() has a zero top byte, so no such colour equals this default.
    COLORREF transparentColor = 0xFFFFFFFF;
    CString caption;
    COLORREF captionColor = 0;
    std::unique_ptr<CFont> captionFont;
    CString secondLine;
    COLORREF secondLineColor = 0;
    std::unique_ptr<CFont> secondLineFont;
    // Null while the entry has no background of its own.
    std::unique_ptr<COSPBackground> background;
    CPoint drawOffset;
    // Results of placement, not settings. They depend on the first visible entry, so after a
    // scroll or a change they hold again only once PlaceEntries has run.
    CRect entryRect, imageRect, textRect, arrowRect;
    bool IsSeparator() const;
};

class COCTRLPGraphicButtonListCtrl : public CWnd {
public:
    // This and kNoEntry are larger than 0xFFFF, so neither can equal a command id, which has 16
    // bits in WM_COMMAND.
    static constexpr UINT kSeparatorId = 0x3E3E3E3E;
    static constexpr UINT kNoEntry = 0x7FFFFFFF;
    // Lies in the WM_USER range (0x400 to 0x7FFF), whose meaning is private to a window class;
    // send it only to windows of this class.
    static constexpr UINT kClosePopupMessage = 0x46F;
    // The four timer ids must stay distinct, because OnTimer is given nothing but the id.
    static constexpr UINT_PTR kScrollBackTimer = 0x11111111, kScrollForwardTimer = 0x22222222;
    static constexpr UINT_PTR kArrowBackTimer = 0x33333333, kArrowForwardTimer = 0x44444444;
    static constexpr int kArrowWidth = 14;
    static constexpr const char* kClassName = "COCTRLPGraphicButtonListCtrl";

    COCTRLPGraphicButtonListCtrl();
    ~COCTRLPGraphicButtonListCtrl() override;

    // A child list (the class registered with class styles 11).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL DestroyWindow() override;
    virtual void Enable(BOOL enable);

    BOOL AddButton(UINT id, UINT bitmapId, LPCTSTR caption, LPCTSTR secondLine, int indent, BOOL enabled,
                   COLORREF captionColor, COLORREF secondLineColor, const LOGFONT* captionFont,
                   const LOGFONT* secondLineFont, COLORREF transparent);
    // Takes the bitmap by resource name where AddButton takes a number; MAKEINTRESOURCE turns a
    // number into such a name.
    BOOL InsertButton(int index, UINT id, LPCTSTR bitmapName, LPCTSTR caption, LPCTSTR secondLine, int indent,
                      BOOL enabled, COLORREF captionColor, COLORREF secondLineColor, const LOGFONT* captionFont,
                      const LOGFONT* secondLineFont, COLORREF transparent);
    BOOL AddButtonWithSubList(UINT id, UINT bitmapId, LPCTSTR caption, LPCTSTR secondLine, int indent, BOOL enabled,
                              COLORREF captionColor, COLORREF secondLineColor, const LOGFONT* captionFont,
                              const LOGFONT* secondLineFont, COLORREF transparent);
    BOOL AddSeparator(int size, int indent);
    BOOL InsertSeparator(int index, int size, int indent);
    void RemoveButton(UINT id);
    void RemoveAllButtons();
    // The list keeps ownership: the pointer must not be deleted and is good only while the
    // sub-list exists.
    COCTRLPGraphicButtonListCtrl* GetSubList(UINT id) const;
    COCTRLPGraphicButtonListCtrl* FindListOfId(UINT id);
    void SetButtonData(UINT id, DWORD value);
    DWORD GetButtonData(UINT id) const;
    void SetButtonName(UINT id, LPCTSTR text);
    CString GetButtonName(UINT id) const;
    void SetButtonText(UINT id, LPCTSTR text);
    void SetButtonTextColor(UINT id, COLORREF colour);
    void SetButtonSubText(UINT id, LPCTSTR text);
    void SetButtonSubTextColor(UINT id, COLORREF colour);
    void SetButtonBitmap(UINT id, UINT resourceId);
    // Takes the bitmap over; the caller's pointer is empty after the call, whether or not the id
    // was found.
    void SetButtonImage(UINT id, std::unique_ptr<CBitmap> bitmap, COLORREF transparent);
    void SetButtonBackground(UINT id, COLORREF colour);
    void EnableButton(UINT id, BOOL enabled);
    void SetCaptionFont(const LOGFONT& font);
    void SetSecondLineFont(const LOGFONT& font);
    void SetArrowColor(COLORREF colour);
    void SortByName();
    // The entry index under the client point, -1 when none.
    int HitTest(CPoint client);
    CRect GetEntryScreenRect(int index);
    UINT GetIdAt(int index) const;
    // Separators count too, since they are entries; the buttons inside sub-lists do not.
    int GetCount() const { return static_cast<int>(entries.size()); }
    void CopySettings(const COCTRLPGraphicButtonListCtrl& other);
    void ApplySettingsToSubLists();
    // The state is a flag, not a count, so nested suspensions do not add up.
    void SuspendPainting(BOOL suspend);
    void Redraw();
    void Relayout();
    void Scroll(UINT code, int position);
    void MoveEntry(int from, int to);
    void RemoveRedundantSeparators();
    void Notify(UINT id);
    void OpenSubList(COCTRLPGraphicButtonListCtrl* subList, int screenX, int screenY);
    void ClosePopup(UINT id, CPoint screen);
    // Lays out when stale and places the entries from the first visible one
    // (what a paint shows).
    void PlaceEntries();
    // Whether the scroll bar is shown after the last placement.
    BOOL HasScrollBar() const;

    COSPMouseTracker mouseTracker;
    std::unique_ptr<COCTRLPScrollBar> ownScrollBar;
    std::unique_ptr<CScrollBar> standardScrollBar;
    // Held by pointer, so an entry keeps its address when the array grows or is reordered, while
    // its index may change.
    std::vector<std::unique_ptr<COCTRLP_GBLCEntry>> entries;
    // Declared after entries and therefore destroyed before them.
    std::vector<std::unique_ptr<COCTRLPGraphicButtonListCtrl>> subLists;
    UINT listId = 0;
    COSPBackground background;
    COLORREF lightColor = 0xC0C0C0;
    COLORREF shadowColor = 0x808080;
    // COLORREF keeps blue in the high byte: 0x800000 is RGB(0, 0, 128), a dark blue.
    COLORREF arrowColor = 0x800000;
    int imagePosition = 0;
    int textAlignment = 0;
    int imageAlignment = 0;
    BYTE staticLook = FALSE;
    BYTE uniformImageWidth = TRUE;
    BYTE uniformEntryHeight = FALSE;
    BYTE uniformImageHeight = TRUE;
    BYTE showSecondLine = TRUE;
    BYTE imagesOnly = FALSE;
    BYTE allowReorder = FALSE;
    BYTE separatorsOnDrop = FALSE;
    BYTE paintingSuspended = FALSE;
    BYTE horizontal = FALSE;
    int buttonWidth = 120;
    int popupMinimumWidth = 0;
    // While TRUE, clicks go out as WM_COMMAND; otherwise notifyMessage is used.
    BOOL notifyByCommand = TRUE;
    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0x400;
    HWND rightClickWindow = nullptr;
    UINT rightClickMessage = 0x400;
    WPARAM rightClickWParam = 0;
    HWND reorderWindow = nullptr;
    UINT reorderMessage = 0x400;
    int firstVisible = 0;
    // Inclusive, so the start values 0 and -1 describe an empty range: -1 - 0 + 1 = 0 entries.
    int lastVisible = -1;
    BOOL moreBelow = FALSE;
    BYTE alwaysShowScrollBar = FALSE;
    BYTE neverShowScrollBar = FALSE;
    BYTE standardScrollBarKind = TRUE;
    int edgeMargin = 5, startMargin = 5, endMargin = 5, spacing = 5;
    // The description can be copied to another list, whereas the font object made from it has a
    // single owner.
    LOGFONT captionFontDescription{};
    std::unique_ptr<CFont> captionFont;
    LOGFONT secondLineFontDescription{};
    std::unique_ptr<CFont> secondLineFont;
    std::unique_ptr<CPen> lightPen, shadowPen, blackPen;
    // An index into entries, -1 for none as in HitTest. It names a position, so after an insertion
    // or removal in front of it the same number means another entry.
    int hotIndex = -1;
    // The layout is stale while these two differ; both start at 0, when there is nothing to lay
    // out.
    UINT layoutCounter = 0, laidOutCounter = 0;
    int widestImage = 0, tallestImage = 0, tallestEntry = 0;
    int pressedIndex = -1;
    BYTE dragging = FALSE;
    BYTE buttonDown = FALSE;
    CPoint pressPoint;
    // The dragged button's bitmap, shown under the pointer (its hot spot the
    // bitmap's centre) by a small pop-up window while the drag lasts.
    std::unique_ptr<COSPImageList> dragImage;
    std::unique_ptr<CWnd> dragWindow;
    CPoint dragHotSpot;
    BYTE isPopup = FALSE;
    // Not owned: the owner holds this list in its subLists, so it must outlive it.
    COCTRLPGraphicButtonListCtrl* ownerList = nullptr;
    // 0 means no timer, which is also what SetTimer returns on failure.
    UINT_PTR autoScrollTimer = 0, arrowScrollTimer = 0;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(CWnd* window) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnTimer(UINT_PTR id) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;

private:
    // The entry is passed by value, so the caller has given it up even when FALSE comes back.
    BOOL Insert(int index, std::unique_ptr<COCTRLP_GBLCEntry> entry);
    std::unique_ptr<COCTRLP_GBLCEntry> MakeButton(UINT id, LPCTSTR caption, LPCTSTR secondLine, int indent,
                                                  BOOL enabled, COLORREF captionColor, COLORREF secondLineColor,
                                                  const LOGFONT* captionFont, const LOGFONT* secondLineFont,
                                                  COLORREF transparent);
    COCTRLP_GBLCEntry* Find(UINT id) const;
    int IndexOf(UINT id) const;
    void Stale();
    void KillTimers();
    void EnsureLayout();
    void LayoutEntry(CDC* dc, COCTRLP_GBLCEntry& entry, const CRect& usable);
    int TextHeight(CDC* dc, const COCTRLP_GBLCEntry& entry, int width) const;
    CRect UsableRect() const;
    int Extent(const COCTRLP_GBLCEntry& entry) const;
    void UpdateScrollBar();
    void DrawEntry(CDC* dc, const COCTRLP_GBLCEntry& entry, int state);
    void DrawDropMarker(CDC* dc);
    int ScrollMaximum() const;
    void ScrollBy(int step);
    bool BeforeStart(CPoint client) const;
    void BeginDragImage(CPoint client);
    void MoveDragImage(CPoint client);
    void EndDragImage();
};

// A hidden list whose one entry owns a sub-list, so that any caller can
// fill the sub-list and show it as a pop-up menu of graphic buttons.
class COCTRLPGraphicButtonPopup {
public:
    ~COCTRLPGraphicButtonPopup();
    BOOL Create(CWnd* parent, const RECT& rect, DWORD style, UINT id);
    COCTRLPGraphicButtonListCtrl* GetList() const;
    void ApplySettings();
    void ShowAt(int screenX, int screenY);
    void Destroy();

    // Owns the hidden list and, through its subLists, the one shown; pointers to either end with
    // it.
    std::unique_ptr<COCTRLPGraphicButtonListCtrl> list;
};
