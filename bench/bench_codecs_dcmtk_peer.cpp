// DCMTK's own frame decoders (dcmjpeg's IJG builds, dcmjpls's CharLS) behind
// a C interface, built as a module that the codec benchmark loads with deep
// binding: DCMTK's IJG libraries export the same jpeg8_/jpeg12_/jpeg16_
// names as KoLib, and its CharLS the same names as the system's.
#include <cstddef>
#include <cstdint>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmjpeg/djcparam.h"
#include "dcmtk/dcmjpeg/djdijg12.h"
#include "dcmtk/dcmjpeg/djdijg16.h"
#include "dcmtk/dcmjpeg/djdijg8.h"

extern "C" int JpegLsDecode(void* uncompressed, size_t uncompressedLength, const void* compressed, size_t compressedLength,
                            void* parameters);

extern "C" __attribute__((visibility("default"))) int dcmtk_jpeg_decode(int bits, const uint8_t* data, size_t length,
                                                                         uint8_t* out, size_t outLength)
{
    DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_never, EPC_default);
    DJDecoder* decoder = nullptr;
    if (bits == 8)
        decoder = new DJDecompressIJG8Bit(parameters, OFFalse);
    else if (bits == 12)
        decoder = new DJDecompressIJG12Bit(parameters, OFFalse);
    else
        decoder = new DJDecompressIJG16Bit(parameters, OFFalse);
    int result = -1;
    if (decoder->init().good())
        result = decoder->decode(const_cast<Uint8*>(data), static_cast<Uint32>(length), out, static_cast<Uint32>(outLength),
                                 OFFalse)
                         .good()
                     ? 0
                     : -1;
    delete decoder;
    return result;
}

extern "C" __attribute__((visibility("default"))) int dcmtk_jpegls_decode(const uint8_t* data, size_t length, uint8_t* out,
                                                                           size_t outLength)
{
    return JpegLsDecode(out, outLength, data, length, nullptr);
}
