// What a DICOM printer's refusal of one print object means to the operator:
// the object it refused, its status, the attributes it named (or, when it
// named none, the settings that object was sent with, one of which the
// printer's own log names), so the setting can be changed and the film
// printed again.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// Empty when the reply holds no failure status. The job is the print
// request that was sent (DicomPrintImages).
CString DescribePrintRefusal(const Ko::Dicom::Dataset& reply, const Ko::Dicom::Dataset& job);
