// Point operations on 16-bit grey images: each sample mapped by its own
// value, within 0 … M (M = 2^bits − 1). Samples above M are taken as M.
#pragma once

#include <cstdint>

#include "utility/status_model.h"

// Apart from OIPLevelsMap, which maps a single number, these operations take a const source and
// hand their picture back through the return value.
class COIPImage16Bit;

COIPImage16Bit* OIPInvert16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPEqualize16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPNormalize16(const COIPImage16Bit* source, OSPPositionCallback progress);
// The limits are fractions held as doubles here, while OIPNormalizePercent16 takes unsigned whole
// numbers: 0.5 passed to that one would silently become 0.
COIPImage16Bit* OIPNormalizePercentile16(const COIPImage16Bit* source, double lowFraction, double highFraction,
                                         OSPPositionCallback progress);
COIPImage16Bit* OIPNormalizePercent16(const COIPImage16Bit* source, unsigned lowPercent, unsigned highPercent,
                                      OSPPositionCallback progress);
COIPImage16Bit* OIPGamma16(const COIPImage16Bit* source, double gamma, OSPPositionCallback progress);
// With no image to take the range from, the caller passes the largest value itself, for instance
// 4095 for 12-bit samples (2^12 − 1).
uint32_t OIPLevelsMap(uint32_t value, uint32_t low, uint32_t middle, uint32_t high, uint32_t maximum);
COIPImage16Bit* OIPLevels16(const COIPImage16Bit* source, uint32_t low, uint32_t middle, uint32_t high,
                            OSPPositionCallback progress);
COIPImage16Bit* OIPBrightnessContrast16(const COIPImage16Bit* source, int brightness, int contrast,
                                        OSPPositionCallback progress);
COIPImage16Bit* OIPLogarithmic16(const COIPImage16Bit* source, uint32_t strength, OSPPositionCallback progress);
COIPImage16Bit* OIPExponential16(const COIPImage16Bit* source, uint32_t strength, OSPPositionCallback progress);
