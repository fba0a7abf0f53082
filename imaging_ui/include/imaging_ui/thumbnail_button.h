// COIPThumbnailButton: one cell of the thumbnail strip, an owner-drawn push
// button showing the entry the strip assigns to it (frame, image or animated
// sequence, caption) and turning the mouse into calls on the strip: click,
// double click, right click, hover, and dragging the entry onto a window
// registered with the strip. A cell without an entry draws its background
// only and ignores the mouse. The strip creates and destroys the cells.
#pragma once

#include <memory>
#include <mutex>

#include "platform/ui/button.h"
#include "platform/ui/gdi.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/themed_drawing.h"

class COIPThumbnailCtrl;
class COIPThumbnailCtrlEntry;
class COSPImageList;

// TRUE when the text holds a line feed.
BOOL OIPHasLineBreak(const CString& text);

class COIPThumbnailButton : public CButton {
public:
    explicit COIPThumbnailButton(COIPThumbnailCtrl* owner);
    ~COIPThumbnailButton() override;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    virtual void DrawCell(CDC* dc, LPDRAWITEMSTRUCT item);

    // The image and caption rectangles for a cell rectangle (into
    // imageRect and captionRect).
    void ComputeRects(const RECT& cell);
    void UpdateRects(LPDRAWITEMSTRUCT item) { ComputeRects(item->rcItem); }
    // The caption's fitted size in tenths of a point.
    int FitCaptionSize(CDC* dc, const CString& text, BOOL textOnly);
    // FitCaptionSize on the cell's own window; INT_MAX without a window.
    int MeasureCaptionSize(const CString& text, BOOL textOnly);
    void DrawFrame(CDC* dc, LPDRAWITEMSTRUCT item);
    void DrawImage(CDC* dc, LPDRAWITEMSTRUCT item);
    void DrawCaption(CDC* dc, LPDRAWITEMSTRUCT item);
    BOOL HasMultiLineCaption();
    // An animation tick: redraws the image of a sequence entry.
    void Animate();
    void RedrawImage();
    BOOL IsOutside(CPoint point);

    int entryIndex = -1;
    int cellLeft = 0;
    int cellTop = 0;
    BOOL leftButtonDown = FALSE;
    BOOL rightButtonDown = FALSE;
    BOOL dragging = FALSE;
    CRect imageRect;
    CRect captionRect;

    // The entry shown, null for none or an index out of range.
    COIPThumbnailCtrlEntry* Entry() const;
    COSPImageList* GetDragImage() const { return m_dragImage.get(); }

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnMouseLeave() override;

private:
    void EndDrag();

    COIPThumbnailCtrl* m_owner;
    std::unique_ptr<COSPImageList> m_dragImage;
    std::mutex m_paintLock;
    COSPMouseTracker m_mouseTracker;
    COSPThemeHelper m_theme;
};
