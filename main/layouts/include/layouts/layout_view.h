// A child window showing one layout with the images its tracker assigns to
// the tiles, painted by a drawer it owns. The operator selects tiles (click,
// Ctrl/Shift-click, rubber band, arrow keys), moves, resizes and deletes
// them, and drags an image to another tile, to empty space (an extra tile)
// or to a registered window. Everything that matters to the owner is posted
// as a message the owner configured (message 0 switches one off); the drag
// query alone is sent, and its reply 0 forbids the drag.
//
// Notified tiles travel as pointers in lParam, and a tile may be gone by
// the time the message is handled (Delete, an extra tile removed, a rebuilt
// mount): receivers read them through ResolveNotifiedTile.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/afx.h"
#include "platform/ui/wnd.h"
#include "layouts/layout_drawer.h"
#include "utility_ui/background.h"
#include "utility_ui/drop_window_registry.h"
#include "utility_ui/message_pump.h"

class COLPLayout;
class COLPLayoutTile;
class COLPLayoutImageTracker;
class COSPImageList;
class COSPToolTipCtrl;
struct MSG;

class COLPLayoutView;
// The tip text for the tile under the pointer (null: none); FALSE or an
// empty text shows no tip.
using OLPLayoutToolTipCallback = BOOL (*)(void* data, COLPLayoutView* view, COLPLayoutTile* tile, int screenX,
                                          int screenY, CString& text);

class COLPLayoutView : public CWnd {
public:
    static constexpr const char* kClassName = "COLPLayoutView";
    static constexpr UINT kEnterMessage = 0x2A4;

    COLPLayoutView();
    ~COLPLayoutView() override;

    // The window class (CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS); TRUE also
    // when it is registered already.
    static BOOL RegisterWindowClass();
    // A visible bordered child of that class.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);

    virtual void RegisterDropWindow(HWND window);
    virtual void ClearDropWindows();
    virtual COLPLayoutTile* GetFocusTile() const { return m_focusTile; }
    virtual void EnableToolTips(BOOL enable, OLPLayoutToolTipCallback callback, void* data);
    virtual void SetToolTipTracking(BOOL on) { m_toolTipTracking = on; }
    virtual BOOL Enable(BOOL enable);

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void SetLayout(COLPLayout* layout, BOOL owns = FALSE);
    void SetImageTracker(COLPLayoutImageTracker* tracker, BOOL owns = FALSE);
    void ClearLayout();
    COLPLayout* GetLayout() const { return m_layout; }
    COLPLayoutImageTracker* GetImageTracker() const { return m_tracker; }
    COLPLayoutDrawer& GetDrawer() { return m_drawer; }

    void SetReadOnly(BOOL on) { m_readOnly = on; }
    void SetEditable(BOOL on);
    void SetAllowExtraTiles(BOOL on) { m_allowExtraTiles = on; }
    void SetRightButtonMove(BOOL on) { m_rightButtonMove = on; }
    void SetMultipleSelection(BOOL on) { m_multipleSelection = on; }
    void SetImageDrag(BOOL on) { m_imageDrag = on; }
    void SetSelectionRequired(BOOL on);
    void SetMargins(int left, int top, int right, int bottom);
    void SetNotifyWindow(CWnd* window) { m_notifyWindow = window ? window->GetSafeHwnd() : nullptr; }

    void SetTileDoubleClickNotification(UINT message, WPARAM wParam) { m_tileDoubleClick = {message, wParam}; }
    void SetImageDoubleClickNotification(UINT message, WPARAM wParam) { m_imageDoubleClick = {message, wParam}; }
    void SetTextDoubleClickNotification(UINT message, WPARAM wParam) { m_textDoubleClick = {message, wParam}; }
    void SetRightClickNotification(UINT message, WPARAM wParam) { m_rightClick = {message, wParam}; }
    void SetSelectionChangedNotification(UINT message, WPARAM wParam) { m_selectionChanged = {message, wParam}; }
    void SetSelectionClearedNotification(UINT message, WPARAM wParam) { m_selectionCleared = {message, wParam}; }
    void SetStackClickNotification(UINT message, WPARAM wParam) { m_stackClick = {message, wParam}; }
    void SetDropNotification(UINT message, WPARAM wParam) { m_drop = {message, wParam}; }
    void SetDragQueryNotification(UINT message, WPARAM wParam) { m_dragQuery = {message, wParam}; }
    void SetExternalDropNotification(UINT message, WPARAM wParam) { m_externalDrop = {message, wParam}; }
    void SetKeyNotification(UINT message, WPARAM wParam) { m_key = {message, wParam}; }

    void SetTeethSelectionFormat(const tagOSPTeethSelection& format);
    void SetTeethNumberingFormat(uint32_t value);
    void SetFramedTiles(BOOL on);
    void DeselectAll();
    void RecalcLayout();
    void Refresh() { RecalcLayout(); }
    void RedrawTile(const COLPLayoutTile* tile) { m_drawer.RedrawTile(this, tile); }
    void RefreshTile(const COLPLayoutTile* tile) { m_drawer.RefreshTile(this, tile); }
    void RefreshSelectedTiles() { m_drawer.RefreshSelectedTiles(this); }

    // The tile a notification's lParam names while it is still in this
    // view's layout with the identifier it had when posted; else null.
    COLPLayoutTile* ResolveNotifiedTile(LPARAM lParam) const;
    // The tip window once the mouse has entered with tips on (tests).
    COSPToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }
    const CString& GetToolTipText() const { return m_toolTipText; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnSetFocus(CWnd* oldWindow) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnMouseLeave() override;

private:
    struct Notification {
        UINT message = 0;
        WPARAM wParam = 0;
    };
    enum Mode { kNone = -1, kResize = 0, kMove = 1, kTileClick = 2, kBand = 3, kClick = 4, kDrag = 5, kEmptyClick = 6 };

    void Post(const Notification& notification, LPARAM lParam);
    void PostTile(const Notification& notification, COLPLayoutTile* tile);
    HWND NotifyTarget() const;
    void StartTracking(CPoint point);
    void StopTracking();
    void Step(CPoint point);
    void DrawBand(CPoint corner);
    void Click(COLPLayoutTile* tile, CPoint pressed, CPoint released);
    void DropImage(CPoint point);
    void EndDragImage();
    void RemoveIfEmptyExtraCopy(COLPLayoutTile* tile);
    bool IsStackedAt(CPoint point);
    void UpdateToolTip(CPoint point);
    void OnMouseEnter();
    bool IsEditingKey(UINT key) const;
    void HandleNavigationKey(UINT key);

    std::mutex m_lock;
    COSPBackground m_background;
    COSPMouseTracker m_mouseTracker;
    CRect m_margins{5, 5, 5, 5};
    BOOL m_readOnly = FALSE;
    BOOL m_editable = FALSE;
    BOOL m_allowExtraTiles = FALSE;
    BOOL m_rightButtonMove = FALSE;
    BOOL m_multipleSelection = FALSE;
    BOOL m_selectionRequired = FALSE;
    BOOL m_imageDrag = TRUE;
    BOOL m_keyboardNavigation = TRUE;
    BOOL m_toolTipsOn = FALSE;
    OLPLayoutToolTipCallback m_toolTipCallback = nullptr;
    void* m_toolTipData = nullptr;
    CString m_toolTipText;
    std::unique_ptr<COSPToolTipCtrl> m_toolTip;
    CPoint m_lastToolTipPoint{-1, -1};
    BOOL m_toolTipTracking = TRUE;
    HWND m_notifyWindow = nullptr;
    Notification m_tileDoubleClick;
    Notification m_imageDoubleClick;
    Notification m_textDoubleClick;
    Notification m_rightClick;
    Notification m_selectionChanged;
    Notification m_selectionCleared;
    Notification m_stackClick;
    Notification m_drop;
    Notification m_dragQuery;
    Notification m_externalDrop;
    Notification m_key;
    COWPDropTarget m_dropTargets;
    bool m_leftTracking = false;
    bool m_rightTracking = false;
    int m_mode = kNone;
    int m_handle = -1;
    CPoint m_pressPoint;
    CPoint m_gridPoint;
    CPoint m_bandCorner;
    COLPLayoutTile* m_focusTile = nullptr;
    std::unique_ptr<COSPImageList> m_dragImages;
    CPoint m_stackPoint{-1, -1};
    bool m_stackAnswer = false;
    COLPLayout* m_layout = nullptr;
    BOOL m_ownsLayout = FALSE;
    COLPLayoutImageTracker* m_tracker = nullptr;
    BOOL m_ownsTracker = FALSE;
    COLPLayoutDrawer m_drawer;
    // The identifier each tile pointer had when it was last posted.
    std::map<LPARAM, uint64_t> m_notifiedTiles;
};
