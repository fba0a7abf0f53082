// Whether JPEG 2000 pixel data are coded reversibly. The transfer syntax
// "1.2.840.10008.1.2.4.91" admits both codings, so its label alone does not
// say whether the pixels can be sent as lossless-only
// ("1.2.840.10008.1.2.4.90"); the codestream's coding style does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// A codestream (from its SOC marker) whose main header and every tile-part
// header within the bytes code with the reversible 5-3 wavelet and without
// quantisation. Anything else, a truncated header or a missing coding style
// included, is not reversible.
bool IsReversibleJpeg2000Codestream(const uint8_t* data, size_t length);

// A dataset under "1.2.840.10008.1.2.4.90", or under "1.2.840.10008.1.2.4.91"
// with every frame's codestream reversible.
BOOL IsLosslessJpeg2000Dataset(const Ko::Dicom::Dataset& dataset);
