// A scrolling window that holds any number of child windows (small image
// views, say) in a grid of equal cells, a fixed number of columns and rows
// per visible page, scrolling when there are more. It can tell the owner's
// tip text for the child under the mouse, through a standard tool tip or a
// tracking tip that follows the mouse. The control owns its children from
// insertion to removal and deletes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/tool_tip_ctrl.h"
#include "utility_ui/background.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/scroll_window.h"
#include "utility_ui/tool_tip_ctrl.h"

class COCTRLPMultipleWindowThumbnailControl;

// The owner's tip text for a child (screen coordinates of the mouse); FALSE
// refuses, and no tip shows.
using OCTRLPThumbnailToolTipCallback = BOOL (*)(uintptr_t context, COCTRLPMultipleWindowThumbnailControl* control,
                                                CWnd* child, int screenX, int screenY, CString* text);

class COCTRLPMultipleWindowThumbnailControl : public COWPScrollWnd {
public:
    static constexpr const char* kClassName = "COCTRLPMultipleWindowThumbnailControl";
    static constexpr size_t kTipTextSize = 2024;
    static constexpr UINT_PTR kToolId = 1;
    enum ToolTipMode { kNoToolTip = 0, kStandardToolTip = 1, kTrackingToolTip = 2 };

    COCTRLPMultipleWindowThumbnailControl();
    ~COCTRLPMultipleWindowThumbnailControl() override;

    // A child window of the class registered under kClassName.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0) override;
    BOOL DestroyWindow() override;

    // Nonzero: cells fill rows of `columns`; 0: columns of `rows`.
    virtual void SetOrientation(int vertical);
    // 0 becomes 1.
    virtual void SetGrid(int columnCount, int rowCount);
    virtual void Clear();
    virtual void RemoveAllWindows();
    virtual int GetCount() const { return static_cast<int>(windows.size()); }
    virtual BOOL AddWindow(CWnd* window);
    // Before index (appended past the end); the control takes the window.
    // FALSE for a null window.
    virtual BOOL InsertWindow(int index, CWnd* window);

    // The first child of that class (or a class derived from it).
    template <class T>
    void EnsureVisibleByClass(BOOL fully)
    {
        EnsureVisible(FindFirst(IsA<T>), fully);
    }
    virtual void EnsureVisibleWindow(CWnd* window, BOOL fully);
    virtual void EnsureVisible(int index, BOOL fully);
    virtual void EnsureVisibleById(int id, BOOL fully);
    virtual void EnsureVisibleByUserData(LONG_PTR value, BOOL fully);
    template <class T>
    void RemoveByClass()
    {
        RemoveAt(FindFirst(IsA<T>));
    }
    virtual void RemoveWindow(CWnd* window);
    // Nothing past the end.
    virtual void RemoveAt(int index);
    virtual void RemoveById(int id);
    virtual void RemoveByUserData(LONG_PTR value);
    template <class T>
    BOOL ContainsClass() const
    {
        return FindFirst(IsA<T>) >= 0;
    }
    virtual BOOL ContainsWindow(CWnd* window) const;
    virtual BOOL ContainsId(int id) const;
    virtual BOOL ContainsUserData(LONG_PTR value) const;
    // Append the matching children; the array's size afterwards.
    template <class T>
    int CollectByClass(CArray<CWnd*>& found) const
    {
        return Collect(found, IsA<T>);
    }
    virtual int CollectById(CArray<CWnd*>& found, int id) const;
    virtual int CollectByUserData(CArray<CWnd*>& found, LONG_PTR value) const;

    virtual void SetToolTipCallback(OCTRLPThumbnailToolTipCallback callback, uintptr_t context);
    // Standard wins over tracking; neither turns tips off.
    virtual void SetToolTipMode(BOOL standard, BOOL tracking);
    virtual BOOL Enable(BOOL enable);
    // Content coordinates; empty for an index out of range.
    virtual CRect GetCellRect(int index) const;
    virtual BOOL IsWindowVisibleInView(CWnd* window, BOOL fully) const;
    virtual BOOL IsCellVisible(int index, BOOL fully) const;

    // Back to the origin, every child to its cell, scroll sizes to the cells.
    void Relayout();
    int IndexOf(const CWnd* window) const;
    CWnd* GetWindowAt(int index) const;
    // The first child whose window rectangle holds the screen point.
    CWnd* ChildAtScreenPoint(CPoint screen) const;
    const char* GetTipText() const { return tipText; }
    COSPToolTipCtrl* GetTrackingToolTip() const { return trackingToolTip.get(); }
    CToolTipCtrl& GetStandardToolTip() { return toolTip; }

    COSPBackground background;
    COSPMouseTracker mouseTracker;
    int toolTipMode = kNoToolTip;
    OCTRLPThumbnailToolTipCallback toolTipCallback = nullptr;
    uintptr_t toolTipContext = 0;
    CPoint lastMousePoint{-1, -1};
    int orientation = 0;
    int columns = 2;
    int rows = 2;

protected:
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    using Match = std::function<bool(CWnd*)>;
    template <class T>
    static bool IsA(CWnd* window)
    {
        return dynamic_cast<T*>(window) != nullptr;
    }
    int FindFirst(const Match& match) const;
    int Collect(CArray<CWnd*>& found, const Match& match) const;
    // The callback's text for the child under a screen point; empty when
    // there is no child, no callback or it refuses.
    CString TextAt(CPoint screen, BOOL* answered);
    void SetTipText(const CString& text);
    void OnMouseEntered();
    void DestroyTrackingToolTip();

    CToolTipCtrl toolTip;
    BOOL mfcToolTips = FALSE;
    char tipText[kTipTextSize] = {};
    std::unique_ptr<COSPToolTipCtrl> trackingToolTip;
    // Where the last relayed mouse message was (screen): the message
    // position the standard tip's text is asked for.
    CPoint lastMessagePoint{0, 0};
    std::vector<std::unique_ptr<CWnd>> windows;
    int relayingOut = 0;
    bool relayoutAgain = false;
};
