/*
 * Ties the label manager of an image view to its owner and loads stored labels and calibration
 * from a DICOM dataset. Image slot, window, calibration and undo manager are reached through
 * m_owner on each call and are not cached here, so without an owner these methods do nothing or
 * return null or FALSE. LoadImageLabels works on a CLabelManager in a fixed order, labels first
 * and calibration after, with 1.0 as the fallback factor.
 */
#include <cmath>

#include "annotations/label_manager.h"
#include "annotations/undo_redo.h"
#include "dicom_adapters/image_type.h"
#include "platform/ui/wnd.h"

CUndoRedoImgManager* CLabelManagerImg::UndoManager() const
{
    return m_owner != nullptr ? m_owner->GetLabelUndoManager() : nullptr;
}

COIPImage* CLabelManagerImg::GetImage()
{
    COIPImage** slot = GetImageSlot();
    return slot != nullptr ? *slot : nullptr;
}

COIPImage** CLabelManagerImg::GetImageSlot()
{
    return m_owner != nullptr ? m_owner->GetLabelImageSlot() : nullptr;
}

void CLabelManagerImg::Redraw()
{
    CWnd* window = m_owner != nullptr ? m_owner->GetLabelWindow() : nullptr;
    if (window != nullptr && window->GetSafeHwnd() != nullptr)
        window->InvalidateRect(nullptr, FALSE);
}

void CLabelManagerImg::ApplyCalibration(double factor)
{
    if (m_owner != nullptr)
        m_owner->ApplyCalibrationFactor(factor);
}

CUndoRedo* CLabelManagerImg::CreateUndoEntry(int kind, const CString& description)
{
    CUndoRedoImgManager* undo = UndoManager();
    return undo != nullptr ? undo->AddEntry(kind, description) : nullptr;
}

BOOL CLabelManagerImg::AddLabelStateUndo(CLabelObject* label, LabelRecordBuffer record, int size,
                                         const CString& description)
{
    CUndoRedoImgManager* undo = UndoManager();
    // The record is moved only when an undo manager exists; otherwise the by-value parameter
    // releases it when this call returns.
    return undo != nullptr && undo->AddLabelStateEntry(label, std::move(record), size, description);
}

BOOL CLabelManagerImg::AddLabelOrderUndo(CLabelObject* label, CLabelObject* following, const CString& description)
{
    CUndoRedoImgManager* undo = UndoManager();
    return undo != nullptr && undo->AddLabelOrderEntry(label, following, description);
}

BOOL CLabelManagerImg::AddNewLabelUndo(CLabelObject* label, const CString& kindName)
{
    CUndoRedoImgManager* undo = UndoManager();
    return undo != nullptr && undo->AddNewLabelEntry(label, kindName);
}

BOOL LoadImageLabels(const Ko::Dicom::Dataset& dataset, CLabelManager& manager)
{
    if (HasImageLabelData(dataset)) {
        UINT length = 0;
        std::unique_ptr<BYTE[]> bytes = GetImageLabelData(dataset, length);
        if (bytes)
            manager.LoadLabels(bytes.get(), length);
        // Cleared even when no bytes came back, so that reading an image does not count as an
        // edit.
        manager.SetModified(FALSE);
    }
    double factor = 1.0;
    if (HasImageCalibrationScale(dataset)) {
        const double stored = GetImageCalibrationScale(dataset);
        // A NaN, infinite, zero or negative factor would make every length
        // wrong; such a value counts as absent.
        if (std::isfinite(stored) && stored > 0)
            factor = stored;
    }
    // Runs for images without a stored scale too, so a factor from an earlier image cannot carry
    // over.
    manager.SetCalibration(factor);
    return TRUE;
}

BOOL LoadImageLabels(const Ko::Dicom::Dataset* dataset, CLabelManager& manager)
{
    return dataset != nullptr && LoadImageLabels(*dataset, manager);
}
