// Relief shading of the grey version of an image.
#pragma once

#include "utility/status_model.h"

class COIPImage;

COIPImage* OIPConvertToLuminance(const COIPImage* image, OSPPositionCallback progress);
// Azimuth and elevation in degrees, depth 0 (flat) to 1 (steep).
COIPImage* OIPEmboss(const COIPImage* image, double azimuth, double elevation, double depth,
                     OSPPositionCallback progress);
