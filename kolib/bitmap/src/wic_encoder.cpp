/*
 * Turns pixel buffers into BMP, PNG or TIFF bytes with the Windows Imaging Component, writing to a
 * stream in memory. The constructor starts COM, then makes stream, factory and encoder in that
 * order; Encode adds one committed frame to the container, and TakeOutput commits the container
 * itself and hands the stream's storage to the caller. Frames therefore have to be encoded before
 * TakeOutput. Failed COM calls surface as exceptions, and Close does the cleaning up for both the
 * destructor and a constructor that throws.
 */
#include "kobitmap/wic_encoder.h"

#include "kobitmap/com_bridge.h"
#include "kobitmap/convert.h"
#include "kobitmap/pixel_format.h"
#include "kocore/error.h"
#include "kocore/memory_stream.h"

namespace ko::codec {

namespace {

void WicEncoderCheck(HRESULT hr)
{
    if (FAILED(hr))
        ko::throw_system_error(hr);
}

GUID WicEncoderContainerOf(uint32_t kind) noexcept
{
    switch (kind) {
    case Bmp: return GUID_ContainerFormatBmp;
    case Png: return GUID_ContainerFormatPng;
    case Tiff: return GUID_ContainerFormatTiff;
    default: return GUID{};
    }
}

constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106);

}  // namespace

wic_encoder::wic_encoder(uint32_t kind) : basic_encoder(kind), m_container(WicEncoderContainerOf(kind))
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr) && hr != kChangedMode)
        ko::throw_system_error(hr);
    // S_FALSE, for a thread already in this mode, counts as success and owes a CoUninitialize too;
    // after kChangedMode none is owed.
    m_comInitialised = SUCCEEDED(hr);
    try {
        m_stream = Vu::MemoryStream::Create(nullptr, 0);
        if (!m_stream)
            ko::throw_system_error(E_OUTOFMEMORY);
        m_factory = ko::com::create_imaging_factory();
        WicEncoderCheck(m_factory->CreateEncoder(m_container, nullptr, &m_encoder));
        WicEncoderCheck(m_encoder->Initialize(m_stream, WICBitmapEncoderNoCache));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws.
        Close();
        throw;
    }
}

wic_encoder::~wic_encoder() { Close(); }

void wic_encoder::Close() noexcept
{
    if (m_encoder)
        m_encoder->Release();
    if (m_factory)
        m_factory->Release();
    if (m_stream)
        m_stream->Release();
    m_encoder = nullptr;
    m_factory = nullptr;
    m_stream = nullptr;
    // Must follow the releases above: the interfaces may not outlive COM on this thread.
    if (m_comInitialised)
        CoUninitialize();
    m_comInitialised = false;
}

void wic_encoder::Encode(const pixel_buffer& frame)
{
    IWICBitmapFrameEncode* target = nullptr;
    IPropertyBag2* bag = nullptr;
    WicEncoderCheck(m_encoder->CreateNewFrame(&target, &bag));
    // Releases frame and property bag however Encode ends, including by a throw from the checks
    // below.
    struct Held {
        IWICBitmapFrameEncode* frame;
        IPropertyBag2* bag;
        ~Held()
        {
            if (frame)
                frame->Release();
            if (bag)
                bag->Release();
        }
    } held{target, bag};
    WicEncoderCheck(target->Initialize(bag));
    // Only PNG keeps more than 8 bits: a Gray16 frame is written as Gray16 to PNG but as Gray8 to
    // TIFF.
    const bool wide = Ko::SameId(m_container, GUID_ContainerFormatPng) && pixel_format::BitsPerSample(frame.format) > 8;
    uint32_t format = 0;
    switch (pixel_format::SamplesPerPixel(frame.format)) {
    case 1: format = wide ? Ko::Gray16 : Ko::Gray8; break;
    case 3: format = wide ? Ko::Bgr48 : Ko::Bgr24; break;
    // The imaging component writes 16-bit colour with alpha in red-first
    // order only; any other 64-bit layout would fall back to 8-bit BGRA.
    case 4: format = wide ? Ko::Rgba64 : Ko::Bgra32; break;
    default: ko::throw_system_error(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    }
    pixel_buffer pixels = format == frame.format ? frame : convert_pixels(format, frame);
    ko::com::ibitmap source(std::move(pixels), false);
    WicEncoderCheck(target->WriteSource(&source, nullptr));
    WicEncoderCheck(target->Commit());
}

byte_array wic_encoder::TakeOutput()
{
    WicEncoderCheck(m_encoder->Commit());
    BYTE* first;
    BYTE* end;
    BYTE* capacityEnd;
    m_stream->TakeStorage(first, end, capacityEnd);
    return byte_array::adopt(first, static_cast<std::size_t>(end - first), static_cast<std::size_t>(capacityEnd - first));
}

}  // namespace ko::codec
