// Medical facts an operator must notice before an exposure: allergies,
// alerts, special needs, pregnancy status, comments and the procedure.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

CString GetRequestedProcedureDescription(const Ko::Dicom::Dataset& dataset);
CString GetScheduledStepDescription(const Ko::Dicom::Dataset& dataset);
CString GetProcedureDescription(const Ko::Dicom::Dataset& dataset);
CString GetPatientAllergies(const Ko::Dicom::Dataset& dataset);
CString GetMedicalAlerts(const Ko::Dicom::Dataset& dataset);
CString GetSpecialNeeds(const Ko::Dicom::Dataset& dataset);
CString GetPatientComments(const Ko::Dicom::Dataset& dataset);
// With alertForm, "Not Pregnant" gives an empty text.
CString GetPregnancyStatusText(const Ko::Dicom::Dataset& dataset, BOOL alertForm);
BOOL HasPatientAlerts(const Ko::Dicom::Dataset& dataset);
CString FormatPatientAlerts(const Ko::Dicom::Dataset& dataset, BOOL singleLine);
