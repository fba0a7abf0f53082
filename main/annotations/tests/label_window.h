// The stand-in for the label viewer of an image page: a plain window of the
// UI layer showing an image at a zoom and origin, forwarding its mouse and
// key events to its label manager in image pixels, and owning the undo
// manager, as the single-image page will.
#pragma once

#include <memory>
#include <vector>

#include "annotations/label_manager.h"
#include "annotations/label_view.h"
#include "annotations/undo_redo.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace annotations_test {

class LabelWindow : public CWnd, public ILabelView, public ILabelManagerOwner {
public:
    LabelWindow() : m_manager(this) {}
    ~LabelWindow() override
    {
        if (GetSafeHwnd() != nullptr)
            DestroyWindow();
        delete m_image;
    }

    BOOL Make(int width = 400, int height = 300)
    {
        return CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    }
    void SetImage(COIPImage* image)
    {
        delete m_image;
        m_image = image;
    }

    COIPImage* GetLabelViewImage() const override { return m_image; }
    double GetLabelViewScale() const override { return m_zoom; }
    CPoint GetLabelViewOrigin() const override { return m_origin; }
    double GetLabelViewCalibration() const override { return m_manager.GetCalibration(); }

    COIPImage** GetLabelImageSlot() override { return &m_image; }
    CUndoRedoImgManager* GetLabelUndoManager() override { return &m_undo; }
    CLabelManagerImg* GetLabelManager() override { return &m_manager; }
    CWnd* GetLabelWindow() override { return this; }
    void ApplyCalibrationFactor(double factor) override { m_manager.SetCalibration(factor); }

    void OnLButtonDown(UINT flags, CPoint p) override { m_manager.OnLButtonDown(this, flags, X(p), Y(p)); }
    void OnLButtonUp(UINT flags, CPoint p) override { m_manager.OnLButtonUp(this, flags, X(p), Y(p)); }
    void OnLButtonDblClk(UINT flags, CPoint p) override { m_manager.OnLButtonDblClk(this, flags, X(p), Y(p)); }
    void OnMouseMove(UINT flags, CPoint p) override { m_manager.OnMouseMove(this, flags, X(p), Y(p)); }
    void OnRButtonDown(UINT flags, CPoint p) override { m_manager.OnRButtonDown(this, flags, X(p), Y(p)); }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override { m_manager.OnKeyDown(this, key, repeat, flags); }

    CLabelManagerImg& Manager() { return m_manager; }
    CUndoRedoImgManager& Undo() { return m_undo; }
    double m_zoom = 1.0;
    CPoint m_origin{0, 0};

private:
    int X(CPoint p) const { return static_cast<int>((p.x - m_origin.x) / m_zoom); }
    int Y(CPoint p) const { return static_cast<int>((p.y - m_origin.y) / m_zoom); }

    COIPImage* m_image = nullptr;
    CUndoRedoImgManager m_undo;
    CLabelManagerImg m_manager;
};

}  // namespace annotations_test
