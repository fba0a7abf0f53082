// The colours the DICOM client's button pictures are drawn in
// (tools/make_program_pictures.py), which neither a button's face nor its
// caption carries.
#pragma once

#include <QColor>

#include "testsupport/window_pixels.h"

namespace qm::test {

inline constexpr QRgb kTickGreen = 0x1E9632;     // OK, Add
inline constexpr QRgb kCrossRed = 0xC81E1E;      // Cancel
inline constexpr QRgb kScreenBlue = 0x2864C8;    // Verify's two stations
inline constexpr QRgb kPencilGold = 0xDCA028;    // Update
inline constexpr QRgb kStripeGrey = 0x9696A0;    // Delete's bin
inline constexpr QRgb kLensBlue = 0xAAD2F5;      // Auto Discover
inline constexpr QRgb kTransparentGrey = 0xC0C0C0;

}  // namespace qm::test
