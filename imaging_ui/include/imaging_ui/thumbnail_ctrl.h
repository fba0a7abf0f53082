// COIPThumbnailCtrl: a grid of small pictures with captions. It holds an
// ordered list of entries (thumbnail_entry.h) and exactly rows x columns
// owner-drawn cells (thumbnail_button.h) onto which the entries are mapped
// from the scroll position. What the user does is posted to the notify
// window (or the parent) as the notify message with one of the OIP_TN_
// codes in wParam; tip texts come from the owner's callbacks.
//
// UI thread only. Reduced copies load on worker threads one at a time,
// shown cells first; a worker's completion is posted back to the control,
// which installs the image on the UI thread. The entries and cells belong to
// the control and go with it; every operation that removes entries first
// waits for their loaders (the wait limit, SetWaitLimit or StopLoading).
#pragma once

#include <memory>
#include <vector>

#include "imaging_ui/thumbnail_entry.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_palette.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "platform/ui/wnd.h"
#include "utility_ui/drop_window_registry.h"
#include "utility_ui/window_timer.h"

class COIPImage;
class COIPThumbnailButton;
struct OIPThumbnailJob;

constexpr WPARAM OIP_TN_SELCHANGE = 0xAABB;
constexpr WPARAM OIP_TN_ACTIVATE = 0xCCDD;
constexpr WPARAM OIP_TN_RCLICK = 0xBBAA;
constexpr WPARAM OIP_TN_HOVER = 0xDDCC;
constexpr WPARAM OIP_TN_DROPPED = 0xFFEE;
constexpr WPARAM OIP_TN_DROPFILES = 0xAAFF;  // lParam: the HDROP, the receiver's to read and finish

// The lender of lent entries: the image the owner shows now for the keys,
// or null; it stays the owner's and is asked again at each use.
using OIPThumbnailImageLender = COIPImage* (*)(uintptr_t context, int32_t key1, int32_t key2);

// Tip text callbacks: FALSE shows no tip.
using OIPThumbnailToolTipCallback = BOOL (*)(COIPThumbnailCtrl* control, int index, int32_t key1, int32_t key2,
                                             CString* text);
using OIPThumbnailToolTipCallbackEx = BOOL (*)(uintptr_t context, COIPThumbnailCtrl* control, int index,
                                               int32_t key1, int32_t key2, CString* text);

class COIPThumbnailCtrl : public CWnd {
public:
    // orientation 1: cells fill rows of `columns` and the list scrolls by
    // rows; 0: cells fill columns of `rows` and it scrolls by columns.
    COIPThumbnailCtrl(int orientation, int columns, int rows, BOOL fitCaptionPerCell, int thumbnailSize);
    ~COIPThumbnailCtrl() override;

    using CWnd::Create;
    // A child window of the control's own; the layout runs at its first size.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual void DestroyCells();
    virtual void RemoveAllEntries();
    virtual void AssignEntriesToCells();
    virtual void GetCellArea(RECT* area);
    // The new entry stays the control's.
    virtual COIPThumbnailCtrlEntry* AddEntry(int* index);
    virtual COIPThumbnailCtrlEntry* InsertEntry(int before, int* index);
    virtual void UpdateScrollNeed();
    virtual void UpdateScrollRange();
    virtual BOOL FindCell(int index, int* cell);
    virtual void LoadNextVisible();
    virtual int FindEntry(int32_t key1, int32_t key2);
    virtual void StopLoading(int waitLimit);
    virtual void Reset();
    virtual void UseGrayPalette();
    // The image is never freed by entries; owned, the control deletes it.
    virtual void SetSharedImage(COIPImage* image, BOOL owned);
    virtual void SetUseLoaderThreads(BOOL use) { m_useLoaderThreads = use; }
    virtual void SetQueueLoading(BOOL queue) { m_queueLoading = queue; }
    virtual void SetMaxCaptionLength(UINT length);
    virtual void SetOrientation(int orientation);
    virtual void SetGrid(int columns, int rows);
    virtual void SetThumbnailSize(int size) { m_thumbnailSize = size; }
    virtual int SetThumbnailSizeFromRect(int left, int top, int right, int bottom);
    virtual void SetThumbnailSizeFromClient();
    virtual void SetFitCaptionPerCell(BOOL fit);
    virtual void SetMaxCaptionSize(int size);
    virtual void SetCaptionFontIndirect(const LOGFONT* font);
    // Ownership of the font passes to the control.
    virtual void SetCaptionFont(CFont* font);
    virtual void SetWaitLimit(int limit) { m_waitLimit = limit; }
    virtual void SetToolTipCallbackEx(OIPThumbnailToolTipCallbackEx callback, uintptr_t context);
    // None, the default, lends nothing: lent entries show no image.
    void SetImageLender(OIPThumbnailImageLender lender, uintptr_t context);
    COIPImage* LentImage(int32_t key1, int32_t key2) const;
    virtual void SetToolTipCallback(OIPThumbnailToolTipCallback callback) { m_toolTipCallback = callback; }
    virtual void SetToolTipContext(uintptr_t context) { m_toolTipContext = context; }
    virtual void SetNotifyWindow(CWnd* window) { m_notifyWindow = window; }
    virtual void SetNotifyMessage(UINT message) { m_notifyMessage = message; }
    virtual void SetShowEmptyText(BOOL show);
    virtual void SetEmptyText(const char* text);
    virtual void SetCellBorder3D(BOOL border);
    virtual void SetClickSelectedActivates(BOOL activates) { m_clickSelectedActivates = activates; }
    virtual void SetAnimationInterval(int interval) { m_animationInterval = interval; }
    virtual void SetAnimationCycle(int cycle) { m_animationCycle = cycle; }
    virtual void SetCaptionBeside(BOOL beside) { m_captionBeside = beside; }
    virtual void SetImageFraction(double fraction) { m_imageFraction = fraction; }
    virtual void SetThemedCells(BOOL themed);
    virtual CPoint GetLastRightClickPoint() { return m_lastRightClick; }
    virtual int GetEntryCount() { return static_cast<int>(m_entries.size()); }
    virtual void SetEntryKeys(int index, int32_t key1, int32_t key2);
    virtual void GetEntryKeys(int index, int32_t default1, int32_t default2, int32_t* key1, int32_t* key2);
    virtual void SetEntryText(int index, const char* text);
    virtual CString GetEntryText(int index);
    virtual CString GetEntryPath(int index);
    virtual CString GetEntryCaption(int index);
    virtual void SetEntryCaption(int index, const char* caption);
    virtual void SetBackgroundColor(COLORREF color);
    virtual void SetEntryBackgroundColor(int index, COLORREF color);
    virtual void SetDefaultEntryBackgroundColor(COLORREF color);
    virtual void SetEntryCaptionColor(int index, COLORREF color);
    virtual void SetDefaultCaptionColor(COLORREF color);
    virtual void SetEntrySelectedCaptionColor(int index, COLORREF color);
    virtual void SetDefaultSelectedCaptionColor(COLORREF color);
    virtual void SetFrameColors(COLORREF selected, COLORREF pressed);
    virtual int FindEntryIndex(int32_t key1, int32_t key2) { return FindEntry(key1, key2); }
    virtual void SetMultipleSelection(BOOL multiple) { m_multipleSelection = multiple; }
    virtual void SetCheckBoxes(BOOL show);
    virtual int GetSelectedCount();
    virtual int GetFirstSelected();
    virtual int GetNextSelected(int index);
    virtual void ClearSelection();
    virtual void SelectAll();
    virtual void SetSelected(int index, BOOL selected);
    virtual BOOL IsSelected(int index);
    virtual int SetSelectedByKeys(int32_t key1, int32_t key2, BOOL selected);
    virtual BOOL SelectNext();
    virtual BOOL SelectPrevious();
    // Each Append is its Insert at the end; each returns the new index or -1.
    virtual int AppendText(const char* caption, int32_t key1, int32_t key2);
    virtual int AppendFile(const char* path, const char* caption, int32_t key1, int32_t key2, BOOL loadNow,
                           int32_t extra);
    virtual int AppendImages(const std::vector<COIPImage*>* images, const char* caption, int32_t key1, int32_t key2,
                             BOOL unused, BOOL borrow);
    virtual int AppendImage(COIPImage* image, const char* caption, int32_t key1, int32_t key2, BOOL loadNow,
                            BOOL borrow);
    virtual int AppendPackedDIB(HGLOBAL block, const char* caption, int32_t key1, int32_t key2, BOOL loadNow);
    // An entry that shows the lender's image for its keys as it is, without
    // a copy; for an owner whose pictures already fit the thumbnail's size,
    // so that their reduced copies would be plain copies of them. The entry
    // keeps no pointer: an image the owner replaces or frees is never read.
    virtual int AppendLentImage(const char* caption, int32_t key1, int32_t key2);
    virtual int AppendCopy(const COIPThumbnailCtrlEntry* entry);
    virtual int InsertText(int index, const char* caption, int32_t key1, int32_t key2);
    virtual int InsertFile(int index, const char* path, const char* caption, int32_t key1, int32_t key2,
                           BOOL loadNow, int32_t extra);
    virtual int InsertImages(int index, const std::vector<COIPImage*>* images, const char* caption, int32_t key1,
                             int32_t key2, BOOL unused, BOOL borrow);
    virtual int InsertImage(int index, COIPImage* image, const char* caption, int32_t key1, int32_t key2,
                            BOOL loadNow, BOOL borrow);
    virtual int InsertPackedDIB(int index, HGLOBAL block, const char* caption, int32_t key1, int32_t key2,
                                BOOL loadNow);
    virtual int InsertCopy(int index, const COIPThumbnailCtrlEntry* entry);
    virtual void EnsureVisible(int index);
    virtual void EnsureSelectedVisible();
    virtual void EnsureVisibleByKeys(int32_t key1, int32_t key2);
    virtual void RemoveAll();
    virtual void RemoveEntry(int index);
    virtual void RemoveEntryByKeys(int32_t key1, int32_t key2);
    virtual void SuspendLoading(BOOL suspend);
    virtual BOOL IsAnyLoadPending();
    // A finished worker's result reached the UI thread (posted): installs
    // it when its entry still waits for it, repaints, and starts the next.
    virtual void OnEntryLoaded(const std::shared_ptr<OIPThumbnailJob>& job);
    virtual void LayoutCells();
    virtual void Relayout();
    virtual void OnCellClicked(int index);
    virtual void OnCellDoubleClicked(int index);
    virtual void OnCellRightClicked(int index, int x, int y);
    virtual void OnCellHover(int index);
    virtual int HitTest(int x, int y);
    virtual void OnCellDropped(int index);
    virtual void SetDragEnabled(BOOL enabled) { m_dragEnabled = enabled; }
    virtual HWND GetDropWindow() { return m_dropWindow; }
    virtual void AddDropWindow(HWND window);
    virtual void RemoveAllDropWindows() { m_dropTargets.RemoveAll(); }
    virtual void SetAcceptFiles(BOOL accept);
    virtual void StartAnimation();
    virtual void StopAnimation();
    virtual void PauseAnimation();
    virtual void ResumeAnimation();
    // Stays the control's.
    virtual COIPThumbnailCtrlEntry* GetEntryByKeys(int32_t key1, int32_t key2);
    virtual void UpdateIfUnassigned();
    virtual BOOL IsLayoutValid();

    // What the cells and the entries read.
    COIPThumbnailCtrlEntry* GetEntry(int index);
    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    COIPThumbnailButton* GetCell(int cell) const;
    CScrollBar* GetScrollBar() const { return m_scrollBar.get(); }
    int GetScrollPosition() const { return m_orientation == 1 ? m_verticalPosition : m_horizontalPosition; }
    int GetThumbnailSize() const { return m_thumbnailSize; }
    BOOL UsesLoaderThreads() const { return m_useLoaderThreads; }
    BOOL QueuesLoading() const { return m_queueLoading; }
    BOOL IsStopping() const { return m_stopping; }
    BOOL IsLoadingSuspended() const { return m_loadingSuspended; }
    int GetWaitLimit() const { return m_waitLimit; }
    COIPImage* GetSharedImage() const { return m_sharedImage; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetOrientation() const { return m_orientation; }
    int GetCommonCaptionSize() const { return m_commonCaptionSize; }
    // The tip text of the scroll bar or of the entry under the screen
    // point, as TTN_NEEDTEXT answers it; FALSE: no tip.
    BOOL GetToolTipTextAt(CPoint screen, CString* text);
    // The text handed to the tool tip with the last answer.
    const char* GetToolTipBuffer() const { return m_toolTipBuffer; }

    static COLORREF defaultEntryBackgroundColor;
    static COLORREF defaultCaptionColor;
    static COLORREF defaultSelectedCaptionColor;

    // Configuration the cells read.
    CFont* captionFont() const { return m_captionFont.get(); }
    int maxCaptionSize = 140;
    UINT maxCaptionLength = 0;
    BOOL fitCaptionPerCell;
    COLORREF pressedFrameColor;
    COLORREF selectedFrameColor;
    COLORREF backgroundColor;
    BOOL cellBorder3D = TRUE;
    BOOL checkBoxes = FALSE;
    BOOL themedCells = TRUE;
    BOOL showEmptyText = FALSE;
    CString emptyText;
    BOOL IsDragEnabled() const { return m_dragEnabled; }
    BOOL IsCaptionBeside() const { return m_captionBeside; }
    double GetImageFraction() const { return m_imageFraction; }
    int GetAnimationInterval() const { return m_animationInterval; }
    int GetAnimationCycle() const { return m_animationCycle; }
    CPalette* GetPalette() const { return m_palette.get(); }
    COWPDropTarget& dropTargets() { return m_dropTargets; }
    void SetDropWindow(HWND window) { m_dropWindow = window; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PreSubclassWindow() override;
    // Hands the files on to the owner, who reads and finishes the HDROP.
    void OnDropFiles(struct HDROP__* drop);

private:
    void Notify(WPARAM code, LPARAM value);
    void Scroll(UINT code, UINT position);
    int MaximumScroll() const;
    void RepaintEntryCell(int index, BOOL erase);
    void ComputeCommonCaptionSize();
    void SetupWindow();
    void WaitForLoads();
    template <typename Fill>
    int InsertWith(int index, Fill fill);

    CToolTipCtrl m_toolTip;
    OIPThumbnailToolTipCallback m_toolTipCallback = nullptr;
    OIPThumbnailToolTipCallbackEx m_toolTipCallbackEx = nullptr;
    uintptr_t m_toolTipContext = 0;
    OIPThumbnailImageLender m_imageLender = nullptr;
    uintptr_t m_imageLenderContext = 0;
    char m_toolTipBuffer[1024]{};
    int m_orientation;
    int m_columns;
    int m_rows;
    int m_thumbnailSize;
    std::unique_ptr<CFont> m_captionFont;
    int m_commonCaptionSize = 120;
    COIPImage* m_sharedImage = nullptr;
    BOOL m_ownsSharedImage = FALSE;
    BOOL m_useLoaderThreads = TRUE;
    BOOL m_queueLoading = TRUE;
    BOOL m_multipleSelection = FALSE;
    BOOL m_stopping = FALSE;
    int m_waitLimit = -1;
    BOOL m_loadingSuspended = FALSE;
    CPoint m_lastRightClick{0, 0};
    CWnd* m_notifyWindow = nullptr;
    UINT m_notifyMessage = WM_USER;
    BOOL m_clickSelectedActivates = FALSE;
    int m_animationInterval = 125;
    int m_animationCycle = 0;
    COSPTimer m_animationTimer;
    BOOL m_animationWasRunning = FALSE;
    BOOL m_captionBeside = FALSE;
    double m_imageFraction = 0.0;
    int m_rangeAnchor = -1;
    BOOL m_dragEnabled = FALSE;
    HWND m_dropWindow = nullptr;
    COWPDropTarget m_dropTargets;
    int m_verticalPosition = 0;
    int m_horizontalPosition = 0;
    std::vector<std::unique_ptr<COIPThumbnailCtrlEntry>> m_entries;
    std::vector<std::unique_ptr<COIPThumbnailButton>> m_cells;
    std::unique_ptr<CPalette> m_palette;
    std::unique_ptr<CScrollBar> m_scrollBar;
};
