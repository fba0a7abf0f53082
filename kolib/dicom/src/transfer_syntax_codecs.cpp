/*
 * Builds a decoder from the codec number in a transfer syntax and applies the syntax's decoder
 * settings before ownership passes to the caller.
 */
#include "kodicom/transfer_syntax_codecs.h"

namespace ko::dicom {

namespace {

void ApplySettings(codec::basic_codec& codec, const codec_settings& settings)
{
    // A negative value leaves the codec's option as it is; 0 is a real setting and is passed on.
    if (settings.mode >= 0)
        codec.SetOption(codec::OptionId::Mode, settings.mode);
    if (settings.predictor >= 0)
        codec.SetOption(codec::OptionId::JpegPredictor, settings.predictor);
    if (settings.allowedError >= 0)
        codec.SetOption(codec::OptionId::JpegLsError, settings.allowedError);
}

}  // namespace

std::unique_ptr<codec::basic_decoder> create_decoder(const transfer_syntax& syntax)
{
    std::unique_ptr<codec::basic_decoder> decoder = codec::create_decoder(syntax.codec);
    ApplySettings(*decoder, syntax.decoder);
    return decoder;
}

std::unique_ptr<codec::basic_encoder> create_encoder(const transfer_syntax&)
{
    return nullptr;
}

}  // namespace ko::dicom
