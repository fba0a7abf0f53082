// Invert, rotate, flip and resize a dataset's images in place, and reduce a
// dataset to a small stamp image. Every frame is transformed first and the
// results are stored only when all of them succeeded, so a dataset never
// holds frames of two sizes or half its frames turned: on failure it is left
// as it was, with the reason in OSPLastError. The changes are not recorded in
// the revision history.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// Depth codes of the resized frames: 0 keeps the pixel format.
enum ResizeDepth : int {
    ResizeDepthKeep = 0,
    ResizeDepthGray8 = 8,
    ResizeDepthGray16 = 16,
    ResizeDepthRgb = 24,
};

// Grey images toggle the Presentation LUT Shape; colour frames are inverted.
BOOL InvertDatasetImage(const Ko::Dicom::Dataset& dataset);
// Whole quarter turns of the angle truncated to degrees.
BOOL RotateDatasetImage(const Ko::Dicom::Dataset& dataset, double degrees);
BOOL RotateDatasetImage90(const Ko::Dicom::Dataset& dataset);
BOOL RotateDatasetImage180(const Ko::Dicom::Dataset& dataset);
BOOL RotateDatasetImage270(const Ko::Dicom::Dataset& dataset);
BOOL FlipDatasetImageVertical(const Ko::Dicom::Dataset& dataset);
BOOL FlipDatasetImageHorizontal(const Ko::Dicom::Dataset& dataset);
// Scales every frame to fit the box; compression kind -1 keeps the encoding.
// False without a message when the image is smaller and enlarging is off.
BOOL ResizeDatasetImage(const Ko::Dicom::Dataset& dataset, UINT maxWidth, UINT maxHeight, BOOL allowEnlarge,
                        int32_t compressionKind, int depth);
// The pixel data becomes the middle frame scaled to fit the box.
BOOL ReduceDatasetToStamp(const Ko::Dicom::Dataset& dataset, UINT maxWidth, UINT maxHeight, BOOL allowEnlarge,
                          int32_t compressionKind, int depth);
