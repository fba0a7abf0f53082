// Bringing a new image to the compression the configuration asks for its
// kind, before capture or import stores it.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CProgramConfiguration;

// The target is the CT compression for Modality "CT" (any case), else the
// grayscale or the colour compression by the pixel data. An image is
// re-encoded when its kind differs from the target and either of the two is
// uncompressed or the recompress setting is on. The result of the re-encoding;
// FALSE when nothing was to be done or for an empty dataset.
// The settings are the ones given, or the program's configuration.
BOOL ApplyImageCompression(const Ko::Dicom::Dataset& dataset, const CProgramConfiguration& settings);
BOOL ApplyImageCompression(const Ko::Dicom::Dataset& dataset);
