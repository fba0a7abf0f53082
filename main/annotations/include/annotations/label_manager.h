// The labels of one image view: their drawing order, creation, selection,
// moving, resizing and deletion from the view's mouse and key events, undo
// entries for each change, drawing over the image, burning into it, and
// the label blob kept in the image's dataset at (C000,0007).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "annotations/label_object.h"
#include "platform/afx.h"

class CDC;
class CPalette;
class CWnd;
class COIPImage;
class CUndoRedo;
class CUndoRedoImgManager;
class CLabelManagerImg;

namespace Ko::Dicom {
class Dataset;
}

// The window a label manager is bound to: an image page or the advanced
// image display. A manager has one owner or none (printing, export).
class ILabelManagerOwner {
public:
    virtual ~ILabelManagerOwner() = default;
    // The address of the window's image pointer: undo swaps images there
    // and a burn may replace the image.
    virtual COIPImage** GetLabelImageSlot() = 0;
    virtual CUndoRedoImgManager* GetLabelUndoManager() = 0;
    virtual CLabelManagerImg* GetLabelManager() = 0;
    virtual CWnd* GetLabelWindow() = 0;
    // Stores the factor in the image and hands it to the label manager.
    virtual void ApplyCalibrationFactor(double factor) = 0;
};

// Tool numbers of the current tool that the manager acts on.
enum : int {
    kLabelToolSelect = 1,
    kLabelToolEllipse = 5,
    kLabelToolRectangle = 6,
    kLabelToolArrow = 7,
    kLabelToolText = 8,
    kLabelToolPencil = 9,
    kLabelToolGraphic = 10,
    kLabelToolMeasurement = 11,
    kLabelToolCalibration = 12,
    kLabelToolTimeDate = 13,
    kLabelToolLine = 14,
    kLabelToolCallout = 15,
    kLabelToolPredefinedText = 19,
    kLabelToolAngle = 26,
    kLabelToolImplant = 30,
    kLabelToolBisectingLine = 40,
    kLabelToolFourPointBisection = 41,
    kLabelToolRelativeAngle = 42,
};

// The menu command of "Save Label Properties".
constexpr UINT kLabelSavePropertiesCommand = 32808;

// The kind bit of a tool, 0 for tools without a kind; the name of the undo
// text ("" for none).
uint32_t LabelKindOfTool(int tool);
const char* LabelNameOfTool(int tool);

class CLabelManager {
public:
    CLabelManager();
    CLabelManager(const CLabelManager&) = delete;
    CLabelManager& operator=(const CLabelManager&) = delete;
    virtual ~CLabelManager();

    virtual COIPImage* GetImage() = 0;
    virtual COIPImage** GetImageSlot() = 0;
    virtual BOOL Reserved2();
    virtual void Redraw() = 0;
    virtual void SetModified(BOOL modified) = 0;
    virtual void MarkModified(BOOL modified) = 0;
    virtual void Reserved6();
    virtual void ApplyCalibration(double factor) = 0;
    virtual double GetViewScale(CWnd* view);
    virtual CPoint GetViewOrigin(CPoint& out, CWnd* view);
    virtual CUndoRedo* CreateUndoEntry(int kind, const CString& description) = 0;
    virtual BOOL AddLabelStateUndo(CLabelObject* label, LabelRecordBuffer record, int size,
                                   const CString& description) = 0;
    virtual BOOL AddLabelOrderUndo(CLabelObject* label, CLabelObject* following, const CString& description) = 0;
    virtual BOOL AddNewLabelUndo(CLabelObject* label, const CString& kindName) = 0;
    // A new blob (owned by the caller) and its size, or null.
    virtual std::unique_ptr<BYTE[]> SaveLabels(UINT& size);
    virtual BOOL LoadLabels(const BYTE* data, UINT size);

    BOOL AddLabel(CLabelObject* label);
    BOOL RemoveLabel(CLabelObject* label);
    BOOL DeleteLabel(CLabelObject* label);
    void DeleteAllLabels(BOOL withUndo);
    void FlipLabels(BOOL horizontal);
    void RotateLabels(const COIPImage* rotated, double degrees);
    void OffsetLabels(int dx, int dy);
    BOOL CopyLabelsTo(CLabelManager& other) const;
    void SelectLabel(CLabelObject* label);
    void DeselectAll();
    CLabelObject* GetSelectedLabel() const;
    void SetCalibration(double factor);
    // The factor last handed to SetCalibration (1.0 until then).
    double GetCalibration() const { return m_calibration; }
    void SetImplantView(CWnd* view);
    void SetAllKindsHidden(BOOL hidden);
    void SetHiddenKinds(uint32_t mask) { m_hiddenKinds = mask; }
    uint32_t GetHiddenKinds() const { return m_hiddenKinds; }
    void SetReturnToSelectTool(BOOL value) { m_returnToSelectTool = value; }
    BOOL IsToolKindHidden() const;
    CLabelObject* FindLabelWithHandleAt(CPoint point) const;
    BOOL HasHandleAt(CPoint point) const;
    int GetLabelsAt(CPoint point, std::vector<CLabelObject*>& out) const;
    int GetVisibleLabels(std::vector<CLabelObject*>& out) const;
    void DrawLabels(CDC* dc, int dx, int dy, double zoom);
    // The figure of the press in progress (the label being placed, the
    // outline of the label being dragged) as the mouse handlers last drew
    // it. The view draws it over the labels whenever it paints, so a repaint
    // in the middle of a press keeps the figure that the next mouse move
    // erases by drawing it again.
    void DrawInteraction(CWnd* view, CDC* dc, int dx, int dy, double zoom);
    void RenderIntoImage(COIPImage** image, CPalette* palette);
    // Editing of the labels already placed. Off (the pen): a press draws with
    // the current tool even over a label's handle, nothing is picked up,
    // moved, resized, deleted or opened, OnSetCursor answers FALSE so the
    // tool's own cursor shows, and a finished label leaves the tool chosen.
    void SetEditingEnabled(BOOL enabled) { m_editingEnabled = enabled; }
    BOOL IsEditingEnabled() const { return m_editingEnabled; }

    // "Save Label Properties": the selected label's records become its
    // kind's defaults, then the defaults file is written. FALSE without a
    // selection (the command is then disabled) or when the file is not.
    BOOL CanSaveLabelProperties() const { return GetSelectedLabel() != nullptr; }
    BOOL SaveLabelProperties(const char* defaultsPath);

    void OnLButtonDown(CWnd* view, UINT flags, int x, int y);
    void OnLButtonUp(CWnd* view, UINT flags, int x, int y);
    void OnLButtonDblClk(CWnd* view, UINT flags, int x, int y);
    void OnMouseMove(CWnd* view, UINT flags, int x, int y);
    BOOL OnRButtonDown(CWnd* view, UINT flags, int x, int y);
    BOOL OnRButtonUp(CWnd* view, UINT flags, int x, int y);
    void OnKeyDown(CWnd* view, UINT key, UINT repeat, UINT flags);
    BOOL OnSetCursor(CPoint point);

    void InsertLabelBefore(CLabelObject* following, CLabelObject* label);
    BOOL Contains(const CLabelObject* label) const;
    // Head first.
    const std::list<CLabelObject*>& Labels() const { return m_labels; }
    int GetCount() const { return static_cast<int>(m_labels.size()); }
    CLabelObject* GetActive() const { return m_active; }
    CLabelObject* GetConstructing() const { return m_constructing; }

protected:
    bool IsVisible(const CLabelObject* label) const;
    // Clears `active` once its label is no longer in the list.
    void Forget(const CLabelObject* label);
    // Tool 30: "Select Implant", then the chosen implant at the release point.
    void PlaceImplant(CWnd* view, int x, int y);
    void FinishConstruction(CLabelObject* label, const char* name);
    void DestroyConstruction();
    // The calibration tool's double click: the line's length in the
    // calibration dialog, the factor to ApplyCalibration.
    void CalibrateFromConstruction(CWnd* view, UINT flags, int x, int y);
    CLabelObject* CreateForTool(int tool) const;
    void OutOfMemoryWarning() const;

    std::list<CLabelObject*> m_labels;
    CLabelObject* m_constructing = nullptr;
    // The tool the label under construction was started with.
    int m_constructingTool = 0;
    CLabelObject* m_active = nullptr;
    BOOL m_leftDown = FALSE;
    BOOL m_rightDown = FALSE;
    uint32_t m_dragHandle = 0;
    CPoint m_dragStart;
    CPoint m_dragLast;
    uint32_t m_hiddenKinds = 0;
    BOOL m_dragging = FALSE;
    BOOL m_returnToSelectTool = TRUE;
    BOOL m_editingEnabled = TRUE;
    double m_calibration = 1.0;
    // The view the implant labels size themselves from (not owned).
    CWnd* m_implantView = nullptr;
};

class CLabelManagerImg : public CLabelManager {
public:
    explicit CLabelManagerImg(ILabelManagerOwner* owner = nullptr) : m_owner(owner) {}

    COIPImage* GetImage() override;
    COIPImage** GetImageSlot() override;
    void Redraw() override;
    void SetModified(BOOL modified) override { m_modified = modified; }
    void MarkModified(BOOL modified) override { m_modified = modified; }
    void ApplyCalibration(double factor) override;
    CUndoRedo* CreateUndoEntry(int kind, const CString& description) override;
    BOOL AddLabelStateUndo(CLabelObject* label, LabelRecordBuffer record, int size,
                           const CString& description) override;
    BOOL AddLabelOrderUndo(CLabelObject* label, CLabelObject* following, const CString& description) override;
    BOOL AddNewLabelUndo(CLabelObject* label, const CString& kindName) override;
    virtual BOOL IsModified() const { return m_modified; }

    void SetOwner(ILabelManagerOwner* owner) { m_owner = owner; }
    ILabelManagerOwner* GetOwner() const { return m_owner; }

private:
    CUndoRedoImgManager* UndoManager() const;

    ILabelManagerOwner* m_owner = nullptr;
    BOOL m_modified = FALSE;
};

// A label of the kind named by the record, or null (wrong signature, a
// kind not built, a record the kind refuses).
CLabelObject* CreateLabelFromRecord(const BYTE* data, int size);

// The labels and calibration of an image dataset: the blob of (C000,0007)
// into the manager, then the factor of (C000,0006) to every measurement
// and implant (1.0 unless it is finite and above 0).
BOOL LoadImageLabels(const Ko::Dicom::Dataset& dataset, CLabelManager& manager);
BOOL LoadImageLabels(const Ko::Dicom::Dataset* dataset, CLabelManager& manager);

// The install point of the manager factory: the pages, the advanced
// display, printing and export make their managers here. Nothing installed
// gives null.
using LabelManagerFactory = CLabelManagerImg* (*)(ILabelManagerOwner* owner);
void SetLabelManagerFactory(LabelManagerFactory factory);
CLabelManagerImg* CreateLabelManager(ILabelManagerOwner* owner);
