// The labels and calibration a loaded image brings to the single-image page.
#include "databases/calibrations_database.h"
#include "dicom_adapters/image_wrapper.h"
#include "pages/image_information_texts.h"
#include "pages/single_image_labels.h"
#include "pages/single_image_page.h"

// Passes the current hidden state along, so labels that arrive while labels are hidden can follow
// it.
void CPageViewImage::LoadImageLabels()
{
    if (!m_labels || !m_wrapper)
        return;
    qm::pages::LoadPageImageLabels(*m_labels, *m_wrapper, m_calibrationFactor, m_labelsHidden, &m_viewer);
}

double CPageViewImage::LookupCalibration()
{
    // With no image selected, an empty dataset takes its place, so the calibration is still
    // updated instead of being skipped.
    const Ko::Dicom::Dataset none(nullptr);
    qm::pages::UpdateImageCalibration(m_calibration,
                                      m_wrapper ? static_cast<const Ko::Dicom::Dataset&>(*m_wrapper) : none,
                                      m_workingImage, FALSE, theCalibrationsDatabase);
    m_scaleFromImage = m_calibration.scaleFromImage;
    return m_calibration.GetScale();
}

// Reads m_calibrationFactor and m_scaleFromImage, so callers set both before calling. Without an
// image the tab is left as it is.
void CPageViewImage::FillCalibrationTab()
{
    if (!m_wrapper)
        return;
    const CString spacing = FormatMeasurementSpacing(*m_wrapper);
    ShowCalibrationNoteInWindows(&m_information, m_calibration.record.manufacturer, m_calibration.record.model,
                                 m_calibrationFactor, m_scaleFromImage, spacing.GetString());
}
