// Texts of the shared library's errors, for message boxes and logs, and the
// check of a DIMSE response's status.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "Ko/Error.h"
#include "platform/afx.h"

// The calling thread's last shared-library error; empty when none.
CString GetKoLastErrorMessage();
// The message, else the code as "%d"; empty for an empty handle.
CString GetKoErrorText(const Ko::Error& error);
// Without regard to case.
BOOL KoErrorTextContains(const Ko::Error& error, const char* text);
// True for a success status; otherwise false with OSPLastError set.
BOOL CheckDimseResponseStatus(const Ko::Dicom::Dataset& response, const Ko::Error& error);
