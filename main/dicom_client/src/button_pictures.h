// The pictures on the DICOM client dialogs' buttons
// (resources/bitmaps/dicom_client_buttons.txt), drawn on light grey, which
// the buttons leave transparent. A program that does not carry them shows
// the captions alone.
#pragma once

#include "platform/win_types.h"

namespace qm::dicom_client {

inline constexpr UINT kOkPicture = 146;
inline constexpr UINT kCancelPicture = 147;
inline constexpr UINT kVerifyPicture = 1158;
inline constexpr UINT kUpdatePicture = 1163;
inline constexpr UINT kDeletePicture = 13015;
inline constexpr UINT kAddPicture = 1169;
inline constexpr UINT kAutoDiscoverPicture = 225;
inline constexpr COLORREF kButtonPictureTransparent = 0xC0C0C0;

}  // namespace qm::dicom_client

class COCTRLPButton;

namespace qm::dicom_client {

// Styles the button with its picture and widens it by the picture, so the
// caption is not cut off beside it (the row sizes buttons by their captions).
void ShowButtonPicture(COCTRLPButton& button, UINT picture);

}  // namespace qm::dicom_client
