// The labels and calibration factor a loaded image brings to the
// single-image page.
#include <cmath>

#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "pages/image_information_texts.h"
#include "pages/single_image_page.h"

void CPageViewImage::LoadImageLabels()
{
    if (!m_labels || !m_wrapper)
        return;
    ::LoadImageLabels(*m_wrapper, *m_labels);
    m_labels->SetModified(FALSE);
}

double CPageViewImage::LookupCalibration()
{
    m_scaleFromImage = FALSE;
    if (!m_wrapper || !HasImageCalibrationScale(*m_wrapper))
        return 1.0;
    // Outside data: only a finite factor above 0 measures anything.
    const double factor = GetImageCalibrationScale(*m_wrapper);
    if (!std::isfinite(factor) || factor <= 0.0)
        return 1.0;
    m_scaleFromImage = TRUE;
    return factor;
}

void CPageViewImage::FillCalibrationTab()
{
    if (!m_wrapper)
        return;
    ShowCalibrationNoteInWindows(&m_information, "", "", m_calibrationFactor, m_scaleFromImage);
}
