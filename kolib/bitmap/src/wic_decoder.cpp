/*
 * Decodes images through the Windows Imaging Component. The constructor obtains a factory that is
 * kept until the destructor, Open builds a decoder over the caller's bytes and reads the size and
 * format of the first frame, and DecodeFrame turns single frames into pixel buffers. Failing
 * results go through Check, which raises them, while Releaser gives back local COM references on
 * every way out. Open wraps the bytes without copying them, so they must stay alive until Close or
 * the next Open.
 */
#include "kobitmap/wic_decoder.h"

#include <cstring>

#include "kobitmap/com_bridge.h"
#include "kobitmap/pixel_format.h"
#include "kocore/error.h"
#include "kocore/memory_stream.h"

namespace ko::codec {

namespace {

// Raises a failing imaging call's result.
void Check(HRESULT hr)
{
    if (FAILED(hr))
        ko::throw_system_error(hr);
}

// Holds one COM reference and releases it at the end of the scope. out() hands over the bare slot
// without releasing what is in it, so it is meant for an empty holder.
template <class T>
struct Releaser {
    T* p = nullptr;
    ~Releaser()
    {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
};

GUID ContainerOf(uint32_t kind) noexcept
{
    switch (kind) {
    case Jpeg: return GUID_ContainerFormatJpeg;
    case Bmp: return GUID_ContainerFormatBmp;
    case Png: return GUID_ContainerFormatPng;
    case Tiff: return GUID_ContainerFormatTiff;
    default: return GUID{};
    }
}

bool IsAnyContainer(const GUID& container) noexcept { return Ko::SameId(container, GUID{}); }

}  // namespace

wic_decoder::wic_decoder(uint32_t kind) : basic_decoder(kind), m_container(ContainerOf(kind))
{
    m_factory = ko::com::create_imaging_factory();
}

wic_decoder::~wic_decoder()
{
    Close();
    if (m_factory)
        m_factory->Release();
}

void wic_decoder::Close() noexcept
{
    // Clearing the pointer after the release allows repeated calls and makes DecodeFrame refuse
    // until the next Open succeeds.
    if (m_decoder)
        m_decoder->Release();
    m_decoder = nullptr;
    m_frameCount = 0;
}

bool wic_decoder::CanDecode(const uint8_t* data, std::size_t length) noexcept
{
    if (!data || length > 0xFFFFFFFFu)
        return false;
    Ko::Handle<IStream> stream;
    Vu::MemoryStream* copy = Vu::MemoryStream::Create(data, length);
    if (!copy)
        return false;
    IStream* raw = copy;
    // Declared before the decoder, so the stream is released after the decoder that may still
    // refer to it.
    Releaser<IStream> hold{raw};
    Releaser<IWICBitmapDecoder> decoder;
    // With a fixed container, only its codec is asked, and being able to decode some of the images
    // is enough. Otherwise it suffices that WIC finds a codec for the stream.
    if (!IsAnyContainer(m_container)) {
        if (FAILED(m_factory->CreateDecoder(m_container, nullptr, decoder.out())))
            return false;
        DWORD capability = 0;
        return SUCCEEDED(decoder.p->QueryCapability(raw, &capability)) &&
               (capability & WICBitmapDecoderCapabilityCanDecodeSomeImages) != 0;
    }
    return SUCCEEDED(m_factory->CreateDecoderFromStream(raw, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()));
}

void wic_decoder::Open(const uint8_t* data, std::size_t length)
{
    Close();
    // InitializeFromMemory takes a 32-bit length, so a larger one is refused rather than cut off
    // by the cast.
    if (length > 0xFFFFFFFFu)
        ko::throw_system_error(E_INVALIDARG);
    Releaser<IWICStream> stream;
    Check(m_factory->CreateStream(stream.out()));
    Check(stream.p->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(length)));
    Releaser<IWICBitmapDecoder> decoder;
    if (!IsAnyContainer(m_container)) {
        Check(m_factory->CreateDecoder(m_container, nullptr, decoder.out()));
        Check(decoder.p->Initialize(stream.p, WICDecodeMetadataCacheOnDemand));
    } else {
        Check(m_factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()));
        // WIC chose the codec itself, so the kind is set from the container it reports; a
        // container outside these four leaves the kind as it was.
        GUID container{};
        Check(decoder.p->GetContainerFormat(&container));
        if (Ko::SameId(container, GUID_ContainerFormatPng))
            SetKind(Png);
        else if (Ko::SameId(container, GUID_ContainerFormatJpeg))
            SetKind(Jpeg);
        else if (Ko::SameId(container, GUID_ContainerFormatBmp))
            SetKind(Bmp);
        else if (Ko::SameId(container, GUID_ContainerFormatTiff))
            SetKind(Tiff);
    }
    UINT count = 0;
    Check(decoder.p->GetFrameCount(&count));
    Releaser<IWICBitmapFrameDecode> frame;
    // Width, height and format describe frame 0 only; DecodeFrame asks each frame for its own.
    Check(decoder.p->GetFrame(0, frame.out()));
    Check(frame.p->GetSize(&m_width, &m_height));
    GUID format{};
    Check(frame.p->GetPixelFormat(&format));
    m_format = ko::com::pixel_format_from_wic(format);
    // The reference moves to the member only after all calls have succeeded. Clearing the local
    // pointer keeps Releaser from giving it back.
    m_decoder = decoder.p;
    decoder.p = nullptr;
    m_frameCount = count;
}

pixel_buffer wic_decoder::DecodeFrame(uint32_t index)
{
    if (!m_decoder)
        ko::throw_system_error(E_ILLEGAL_METHOD_CALL);
    if (index >= m_frameCount)
        ko::throw_system_error(E_BOUNDS);
    Releaser<IWICBitmapFrameDecode> frame;
    Check(m_decoder->GetFrame(index, frame.out()));
    UINT w = 0, h = 0;
    Check(frame.p->GetSize(&w, &h));
    GUID format{};
    Check(frame.p->GetPixelFormat(&format));
    uint32_t code = ko::com::pixel_format_from_wic(format);
    // A borrowed pointer: the frame, or the converter that replaces it below, stays owned by its
    // Releaser.
    IWICBitmapSource* source = frame.p;
    Releaser<IWICFormatConverter> converter;
    // Code 0 means the WIC format has no direct counterpart here, so a converter is put in front
    // of the frame and its output format is looked up instead.
    if (code == 0) {
        converter.p = ko::com::create_format_converter(m_factory, frame.p, format);
        source = converter.p;
        Check(source->GetPixelFormat(&format));
        code = ko::com::pixel_format_from_wic(format);
        if (code == 0)
            ko::throw_system_error(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    }
    pixel_buffer result;
    if (pixel_format::ColorModelOf(code) == pixel_format::Indexed) {
        pixel_buffer indices;
        indices.Allocate(w, h, Ko::Gray8);
        // Indices take one byte each, so the width is also the row stride.
        Check(source->CopyPixels(nullptr, w, indices.GetByteLength(), indices.pixels));
        Releaser<IWICPalette> palette;
        Check(m_factory->CreatePalette(palette.out()));
        Check(palette.p->InitializeFromBitmap(source, 256, FALSE));
        WICColor colors[256] = {};
        UINT count = 0;
        Check(palette.p->GetColors(256, colors, &count));
        BOOL grey = FALSE;
        Check(palette.p->IsGrayscale(&grey));
        const std::size_t pixels = std::size_t{w} * h;
        if (grey) {
            // A grey palette gives its grey levels; only the plain ramp leaves
            // the entry numbers as they are. Numbers beyond the palette are black.
            bool ramp = count == 256;
            // A 16-entry palette from black to white is no plain ramp: index 15 has to become 255,
            // so the indices are replaced in place.
            for (UINT i = 0; ramp && i < count; ++i)
                ramp = (colors[i] & 0xFF) == i;
            if (!ramp) {
                for (std::size_t i = 0; i < pixels; ++i) {
                    const uint8_t n = indices.pixels[i];
                    indices.pixels[i] = n < count ? static_cast<uint8_t>(colors[n] & 0xFF) : 0;
                }
            }
            return indices;
        }
        result.Allocate(w, h, Ko::Rgb24);
        for (std::size_t i = 0; i < pixels; ++i) {
            const uint8_t n = indices.pixels[i];
            const WICColor c = n < count ? colors[n] : 0;
            // WICColor holds alpha, red, green and blue from the top byte down: 0xFF102030 is
            // written as 0x10, 0x20, 0x30, and alpha is dropped.
            result.pixels[3 * i] = static_cast<uint8_t>(c >> 16);
            result.pixels[3 * i + 1] = static_cast<uint8_t>(c >> 8);
            result.pixels[3 * i + 2] = static_cast<uint8_t>(c);
        }
        return result;
    }
    result.Allocate(w, h, code);
    const uint64_t stride = uint64_t{w} * result.BytesPerPixel();
    // CopyPixels takes the stride as a 32-bit UINT, so a wider row has to fail before the cast.
    if (stride > 0xFFFFFFFFu)
        ko::throw_system_error(E_OUTOFMEMORY);
    if (result.GetByteLength())
        Check(source->CopyPixels(nullptr, static_cast<UINT>(stride), result.GetByteLength(), result.pixels));
    return result;
}

}  // namespace ko::codec
