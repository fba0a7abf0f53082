// The filters behind the image windows' one-click commands (Smooth, Sharpen,
// Edge Enhancement, Noise Reduction, Despeckle): each a 3 × 3 kernel with the
// fixed strength those commands use, so every window filters alike.
#pragma once

#include "utility/status_model.h"

class COIPImage;

// Null when the kernel cannot be made or the filter refuses the image.
COIPImage* OIPPresetSmooth(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPPresetSharpen(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPPresetEdgeEnhance(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPPresetNoiseReduction(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPPresetDespeckle(const COIPImage* image, OSPPositionCallback progress);
