// Writing the first frame of a dataset as a BMP, JPEG (quality 100) or TIFF
// file for an other application. The image export of the program installs
// the writer at start-up; until then every such file fails with "This
// function is not installed in this program." and the program still starts.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

enum class LaunchImageFormat { Jpeg, Tiff, Bmp };

// TRUE when written; FALSE with the reason in OSPLastError.
using LaunchImageWriter = BOOL (*)(const char* path, const Ko::Dicom::Dataset& dataset, LaunchImageFormat format);

// Null uninstalls. Returns the previous writer.
LaunchImageWriter SetLaunchImageWriter(LaunchImageWriter writer);
BOOL WriteLaunchImageFile(const char* path, const Ko::Dicom::Dataset& dataset, LaunchImageFormat format);
