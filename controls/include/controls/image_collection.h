// A self-drawn window showing a set of images side by side, tiled to fill
// its client area, each in a rounded frame with a caption band below. The
// user selects images by clicking, double-clicks or right-clicks them,
// reorders them by dragging one onto another and drags them out onto
// registered windows; the owner hears of it through seven configurable
// (message, wParam) pairs sent to a notify window. The collection owns its
// entries; images pass to an entry only when it is told it owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/image_collection_entry.h"
#include "platform/sync.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"
#include "utility_ui/drop_window_registry.h"
#include "utility_ui/image_list.h"
#include "utility_ui/message_pump.h"
#include "utility/tile_layout.h"
#include "utility_ui/window_timer.h"

class COIPImage;

// Drag callbacks; x and y are the collection's client coordinates.
using OCTRLPCollectionDragCallback = void (*)(int x, int y, COCTRLPImageCollectionEntry* pressed, uintptr_t context);
using OCTRLPCollectionDropCallback = void (*)(int x, int y, COCTRLPImageCollectionEntry* pressed,
                                              COCTRLPImageCollectionEntry* target, uintptr_t context);

class COCTRLPImageCollection : public CWnd {
public:
    static constexpr const char* kClassName = "COCTRLPImageCollection";
    enum Notification { kSelected, kUnselected, kDoubleClick, kMoved, kCustom, kRightClick, kDropped, kNotificationCount };
    struct NotifyPair {
        UINT message;
        WPARAM wParam;
    };

    COCTRLPImageCollection();
    ~COCTRLPImageCollection() override;

    // A child window of the class registered under kClassName (with double clicks).
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);
    BOOL DestroyWindow() override;

    virtual void SetFrameColors(COLORREF normal, COLORREF shadow, COLORREF selected);
    virtual void SetCaptionColors(COLORREF text, COLORREF band);
    virtual void SetNoImageColors(COLORREF normal, COLORREF shadow, COLORREF selected);
    virtual void SetShowEmptyText(BOOL show);
    virtual void SetAnimationCycle(int milliseconds);
    virtual void SetNotifyWindow(CWnd* window);
    virtual void SetSelectedNotify(UINT message, WPARAM wParam);
    virtual void SetUnselectedNotify(UINT message, WPARAM wParam);
    virtual void SetDoubleClickNotify(UINT message, WPARAM wParam);
    virtual void SetMovedNotify(UINT message, WPARAM wParam);
    virtual void SetCustomNotify(UINT message, WPARAM wParam);
    virtual void SetRightClickNotify(UINT message, WPARAM wParam);
    virtual void SetDroppedNotify(UINT message, WPARAM wParam);
    virtual void SetMultipleSelection(BOOL multiple);
    virtual void SetReducedCopies(BOOL use, int size);
    virtual void SetEmptyText(LPCTSTR text);
    virtual void SetColumnsForRect(int left, int top, int right, int bottom, int columnCount);
    virtual void SetColumnsForWindow(CWnd* window, int columnCount);
    virtual void SetCellWidth(int pixels);
    virtual void RemoveAll();
    // The array's pointers (never copied) become the new entry's sequence;
    // nothing for an empty array. The images pass to the entry with owns.
    virtual void AddImages(const std::vector<COIPImage*>& images, LPCTSTR caption, int32_t key1, int32_t key2,
                           BOOL owns, BOOL repaint);
    virtual void AddImage(COIPImage* image, LPCTSTR caption, int32_t key1, int32_t key2, BOOL owns, BOOL repaint);
    // Before index; appended past the end.
    virtual void InsertImages(int index, const std::vector<COIPImage*>& images, LPCTSTR caption, int32_t key1,
                              int32_t key2, BOOL owns, BOOL repaint);
    virtual void InsertImage(int index, COIPImage* image, LPCTSTR caption, int32_t key1, int32_t key2, BOOL owns,
                             BOOL repaint);
    // Nothing without an entry or for an empty array.
    virtual void SetEntryImages(COCTRLPImageCollectionEntry* entry, const std::vector<COIPImage*>& images, BOOL owns,
                                BOOL repaint);
    virtual void SetEntryImage(COCTRLPImageCollectionEntry* entry, COIPImage* image, BOOL owns, BOOL repaint);
    // The entry showing the old image takes the new one; with no such
    // entry an owned new image is deleted.
    virtual void ReplaceImage(COIPImage* oldImage, COIPImage* newImage, BOOL owns);
    virtual void GetKeysByImage(const COIPImage* image, int32_t default1, int32_t default2, int32_t* key1,
                                int32_t* key2) const;
    virtual void GetKeys(int index, int32_t default1, int32_t default2, int32_t* key1, int32_t* key2) const;
    // 0, 0 when nothing is selected.
    virtual void GetFirstSelectedKeys(int32_t* key1, int32_t* key2) const;
    virtual int GetFirstSelected() const;
    virtual COCTRLPImageCollectionEntry* GetFirstSelectedEntry() const;
    // The entry under the position of the message being handled.
    virtual COCTRLPImageCollectionEntry* GetEntryUnderCursor();
    virtual void ClearSelection();
    virtual void Select(int index, BOOL notify);
    virtual int GetSelectedCount() const;
    virtual BOOL IsSelectedByKeys(int32_t key1, int32_t key2) const;
    virtual BOOL IsSelectedByImage(const COIPImage* image) const;
    virtual BOOL IsSelected(int index) const;
    // Selects every entry with both keys, quietly; the number selected.
    virtual int SelectByKeys(int32_t key1, int32_t key2);
    virtual void SetDragInsideWindow(BOOL inside);
    virtual void AddDropWindow(HWND window);
    virtual void RemoveAllDropWindows();
    virtual void PaintBuffered(CDC* dc);
    virtual void StartAnimation();
    virtual void StopAnimation();
    virtual void PauseAnimation();
    virtual void ResumeAnimation();
    virtual COCTRLPImageCollectionEntry* LookupEntry(int32_t key1, int32_t key2) const;
    virtual void Enable(BOOL enable);
    virtual int FindEntry(const COCTRLPImageCollectionEntry* entry) const;
    virtual int FindImage(const COIPImage* image) const;
    virtual int FindKeys(int32_t key1, int32_t key2) const;
    virtual COCTRLPImageCollectionEntry* GetEntryByImage(const COIPImage* image) const;
    virtual COCTRLPImageCollectionEntry* GetEntryByKeys(int32_t key1, int32_t key2) const;
    virtual void Draw(CDC* dc, const CRect* clip);
    virtual void Layout();
    virtual void DrawEmptyText(CDC* dc);
    virtual COCTRLPImageCollectionEntry* HitTest(int x, int y, int* index) const;
    virtual BOOL IsPointInEntry(int x, int y, const COCTRLPImageCollectionEntry* entry) const;
    virtual void NotifySelected(int index);
    virtual void NotifyUnselected(int index);
    virtual void NotifyDoubleClick(int index);
    virtual void NotifyMoved(int sourceIndex, int targetIndex);
    virtual void NotifyCustom(LPARAM value);
    virtual void NotifyRightClick(int index);
    virtual void NotifyDropped(int index, HWND window);
    virtual void GetDragPoint(CPoint* point, int x, int y) const;

    void SetDragCallbacks(OCTRLPCollectionDragCallback beginDrag, OCTRLPCollectionDragCallback dragMove,
                          OCTRLPCollectionDropCallback drop, uintptr_t context);
    int GetCount() const { return static_cast<int>(entries.size()); }
    COCTRLPImageCollectionEntry* GetEntry(int index) const;
    BOOL IsAnimationRunning() const { return animationTimer.IsRunning(); }

    COSPMouseTracker mouseTracker;
    std::vector<std::unique_ptr<COCTRLPImageCollectionEntry>> entries;
    BOOL layoutValid = FALSE;
    COSPGridLayout gridLayout;
    BOOL useReducedCopies = TRUE;
    int reducedSize = 256;
    BOOL multipleSelection = FALSE;
    BOOL showEmptyText = TRUE;
    BOOL dragInsideWindow = TRUE;
    CString emptyText;
    CCriticalSection paintLock;
    int animationInterval = 125;
    int animationCycle = 0;
    COSPTimer animationTimer;
    BOOL animationWasRunning = FALSE;
    COSPBackground background;
    COLORREF frameColor = RGB(255, 255, 255);
    COLORREF frameShadowColor = RGB(128, 128, 128);
    COLORREF selectedFrameColor = RGB(0, 0, 255);
    COLORREF captionColor = RGB(0, 0, 0);
    COLORREF captionBandColor = RGB(255, 255, 255);
    COLORREF noImageColor = RGB(255, 255, 0);
    COLORREF selectedNoImageColor = RGB(0, 0, 255);
    COLORREF noImageShadowColor = RGB(128, 128, 128);
    CWnd* notifyWindow = nullptr;
    NotifyPair notifications[kNotificationCount];
    OCTRLPCollectionDragCallback beginDragCallback = nullptr;
    OCTRLPCollectionDragCallback dragMoveCallback = nullptr;
    OCTRLPCollectionDropCallback dropCallback = nullptr;
    uintptr_t dragContext = 0;
    BOOL leftButtonDown = FALSE;
    BOOL rightButtonDown = FALSE;
    CPoint leftPressPoint;
    CPoint rightPressPoint;
    COCTRLPImageCollectionEntry* pressedEntry = nullptr;
    int pressedIndex = -1;
    COCTRLPImageCollectionEntry* rightPressedEntry = nullptr;
    int rightPressedIndex = -1;
    BOOL dragging = FALSE;
    int lastMoveSource = -1;
    int lastMoveTarget = -1;
    HWND lastDropWindow = nullptr;
    std::unique_ptr<COSPImageList> dragImage;
    COWPDropTarget dropTargets;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

    // Ends a drag the collection's own picture follows.
    void EndOwnDragImage();
    void Repaint();

private:
    void Notify(Notification which, LPARAM lParam);
    std::unique_ptr<COCTRLPImageCollectionEntry> MakeEntry(COIPImage* image, const std::vector<COIPImage*>* images,
                                                           LPCTSTR caption, int32_t key1, int32_t key2, BOOL owns);
    void Insert(int index, std::unique_ptr<COCTRLPImageCollectionEntry> entry, BOOL repaint);
    // The window the drag picture is locked to: this one or the screen.
    CWnd* DragLockWindow() { return dragInsideWindow ? this : nullptr; }
};
