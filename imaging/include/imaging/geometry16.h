// Mirrors, turns, crops and trims of 16-bit grey images. Row 0 is the
// bottom row of the picture: OIPRotate90_16 turns it clockwise on screen.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage16Bit;

COIPImage16Bit* OIPFlipHorizontal16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPFlipVertical16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPRotate180_16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPRotate90_16(const COIPImage16Bit* source, OSPPositionCallback progress);
COIPImage16Bit* OIPRotate90CounterClockwise_16(const COIPImage16Bit* source, OSPPositionCallback progress);
// Inclusive corners in sample rows as stored; a single row or column is refused.
COIPImage16Bit* OIPCrop16(const COIPImage16Bit* source, int left, int top, int right, int bottom,
                          OSPPositionCallback progress);
RECT OIPFindContentRect16(const COIPImage16Bit* source, uint32_t tolerance, uint32_t background, const RECT* start,
                          OSPPositionCallback progress);
COIPImage16Bit* OIPTrim16(const COIPImage16Bit* source, uint32_t tolerance, uint32_t background,
                          OSPPositionCallback progress);
