// Vu::Bitmap, Vu::Palette and Vu::BitmapDecoder: the library objects over
// pixel buffers and opened decoders.
#pragma once

#include <memory>
#include <vector>

#include "Ko/Bitmap.h"
#include "kobitmap/codec.h"
#include "kobitmap/pixel_buffer.h"
#include "kocore/object.h"

namespace Vu {

class Bitmap final : public Ko::Object<Bitmap, Ko::IBitmap> {
public:
    static constexpr GUID ClassId = {0x6C1F4CF0, 0x1B28, 0x46C8, {0x85, 0x13, 0x35, 0xD1, 0x83, 0xEA, 0x1B, 0x7E}};

    // A new bitmap that takes the record over; null with E_OUTOFMEMORY
    // recorded (the storage then released).
    static Bitmap* Create(ko::pixel_buffer&& pixels) noexcept;
    // The library's own bitmap behind an interface, with one reference; the
    // private-identifier query's failure for any other object.
    static HRESULT FromInterface(Ko::IBitmap* bitmap, Bitmap** out) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    Ko::PixelFormat GetPixelFormat() override { return static_cast<Ko::PixelFormat>(m_pixels.format); }
    UINT GetWidth() override { return m_pixels.width; }
    UINT GetHeight() override { return m_pixels.height; }
    double GetDpiX() override { return m_pixels.dpiX; }
    double GetDpiY() override { return m_pixels.dpiY; }
    BYTE* GetPixels() override { return m_pixels.pixels; }
    HRESULT CreateHBITMAP(HBITMAP* out) override;
    HRESULT GetWicSource(GUID wicFormat, IWICBitmapSource** out) override;

    const ko::pixel_buffer& Pixels() const noexcept { return m_pixels; }
    // For effects that change the pixels in place or give the bitmap a new
    // buffer (a transform of another size).
    ko::pixel_buffer& MutablePixels() noexcept { return m_pixels; }

private:
    explicit Bitmap(ko::pixel_buffer&& pixels) noexcept : m_pixels(std::move(pixels)) {}

    ko::pixel_buffer m_pixels;
};

// A new bitmap over the record into *out: S_OK, or E_OUTOFMEMORY recorded
// with *out null and the storage released.
HRESULT HandOut(ko::pixel_buffer&& pixels, Ko::IBitmap** out) noexcept;

class Palette final : public Ko::Object<Palette, Ko::IPalette> {
public:
    static constexpr GUID ClassId = {0x395EEED0, 0xC569, 0x48D2, {0xAD, 0x8F, 0x45, 0x0E, 0xBD, 0x7F, 0xD6, 0x8A}};

    static Palette* Create(ko::pixel_buffer&& entries) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    Ko::PixelFormat GetPixelFormat() override { return static_cast<Ko::PixelFormat>(m_entries.format); }
    UINT GetCount() override { return m_entries.width; }
    const BYTE* GetEntries() override { return m_entries.pixels; }

private:
    explicit Palette(ko::pixel_buffer&& entries) noexcept : m_entries(std::move(entries)) {}

    ko::pixel_buffer m_entries;
};

class BitmapDecoder final : public Ko::Object<BitmapDecoder, Ko::IBitmapDecoder> {
public:
    // A decoder of `kind` opened on its own copy of the bytes; null with
    // E_OUTOFMEMORY recorded when the object cannot be had. Raises the
    // codec's failures.
    static BitmapDecoder* Create(uint32_t kind, const uint8_t* data, std::size_t length);

    UINT GetFrameCount() override;
    HRESULT GetFrame(UINT index, Ko::IBitmap** out) override;

    ~BitmapDecoder() override;

private:
    BitmapDecoder() noexcept = default;

    std::vector<uint8_t> m_bytes;
    std::unique_ptr<ko::codec::basic_decoder> m_codec;
};

}  // namespace Vu
