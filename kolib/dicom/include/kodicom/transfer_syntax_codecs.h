// The decoder and encoder that belong to a transfer syntax: the codec its
// compression names, with the record's mode, predictor and allowed error set.
#pragma once

#include <memory>

#include "kobitmap/codec.h"
#include "kodicom/transfer_syntax.h"

namespace ko::dicom {

// Raise the codec's failure when this build has no such codec.
std::unique_ptr<codec::basic_decoder> create_decoder(const transfer_syntax& syntax);
// Null when the library has no encoder for the syntax's codec.
std::unique_ptr<codec::basic_encoder> create_encoder(const transfer_syntax& syntax);

}  // namespace ko::dicom
