// DrawFrameControl: the faces of the standard controls drawn into a device
// context in the system colours, for custom windows that look like buttons.
#pragma once

#include "platform/geometry.h"
#include "platform/ui/gdi_types.h"

constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_FLAT = 0x4000;

// A push button's face (DFC_BUTTON with DFCS_BUTTONPUSH): the rectangle
// filled with the face colour inside a raised edge (highlight and light on
// the top and left, dark shadow and shadow on the bottom and right; sunken
// with DFCS_PUSHED, a single shadow line with DFCS_FLAT). FALSE, drawing
// nothing, for other kinds, no context or an empty rectangle.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
