// CLabelViewerControl: the image viewer in which labels are seen, placed
// and edited. In its label mode (mouse mode 14) the mouse goes to the
// attached label manager in image coordinates; key presses reach the
// manager in every mode. Four tool buttons join the viewer's toolbar, the
// labels are drawn over the image, and the factor measurement labels read
// is kept here. The labels find it through ILabelView.
#pragma once

#include "annotations/label_view.h"
#include "imaging_ui/image_viewer_control.h"

class CLabelManager;

class CLabelViewerControl : public COIPImageViewerControl, public ILabelView {
public:
    static constexpr int kLabelMouseMode = 14;
    // The four tool buttons' commands, in toolbar order.
    static constexpr UINT kPointerToolCommand = 13;
    static constexpr UINT kMeasurementToolCommand = 14;
    static constexpr UINT kCalibrationToolCommand = 15;
    static constexpr UINT kPenToolCommand = 16;
    // Tool ids of the program-wide current tool.
    static constexpr int kPointerTool = 1;
    static constexpr int kPenTool = 9;
    static constexpr int kMeasureTool = 11;
    static constexpr int kCalibrateTool = 12;

    CLabelViewerControl();
    ~CLabelViewerControl() override;

    // Borrowed: the manager must outlive its attachment (null detaches).
    virtual void AttachLabelManager(CLabelManager* manager);
    virtual void SetCalibration(double factor) { m_calibration = factor; }
    virtual double GetCalibration() const { return m_calibration; }
    virtual void SelectMeasurementTool();
    virtual void SelectCalibrationTool();
    virtual void SelectPointerTool();
    virtual void SelectPenTool();

    CLabelManager* GetLabelManager() const { return m_labelManager; }
    BOOL IsLabelMode() const { return m_labelMode; }

    // What the labels ask of their view.
    COIPImage* GetLabelViewImage() const override { return GetDisplayImage(); }
    double GetLabelViewScale() const override { return GetZoom(); }
    CPoint GetLabelViewOrigin() const override { return GetImageOffset(); }
    double GetLabelViewCalibration() const override { return m_calibration; }

    void CreateToolbar() override;
    void DrawImage(CDC* dc, const RECT* clip) override;
    void SetMouseMode(int mode, BOOL notify) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The right-button handlers' answer from the manager, for the owner.
    BOOL GetLastRightButtonResult() const { return m_lastRightResult; }

private:
    // The event's point in image coordinates, when it goes to the manager.
    bool LabelEventPoint(CPoint client, CPoint& image) const;
    void SelectTool(BOOL editing, int tool);

    CLabelManager* m_labelManager = nullptr;
    BOOL m_labelMode = FALSE;
    double m_calibration = 1.0;
    BOOL m_lastRightResult = FALSE;
};
