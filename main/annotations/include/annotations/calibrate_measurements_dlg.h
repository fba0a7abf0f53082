// "Calibrate Measurements": shows the length a calibration line measured
// (millimetres at factor 1) and asks the length it really has; the factor
// is actual / reported.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CCalibrateMeasurementsDlg : public CDialog {
public:
    enum : UINT { kReportedLabel = 1376, kActualLabel = 1377, kReported = 1380, kActual = 1381 };

    explicit CCalibrateMeasurementsDlg(CWnd* parent = nullptr);

    double reportedDistance = 0.0;  // millimetres
    double calibrationFactor = 1.0;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void CreateControls() override;

private:
    CStatic m_reportedLabel;
    CStatic m_actualLabel;
    CStatic m_reported;
    CEdit m_actual;
    CButton m_ok;
    CButton m_cancel;
};

// The actual distance typed: white space trimmed, the leading decimal
// number (trailing characters ignored, none read gives 0). Only a finite
// value above 0 is a distance; anything else answers FALSE.
BOOL ParseActualDistance(const char* text, double& distance, BOOL& empty);
