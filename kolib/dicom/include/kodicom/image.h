// Vu::Dicom::Image: the bridge between a dataset's pixel data and bitmaps.
// It describes the pixel data as a bitmap, decodes frames on demand, writes
// frames and re-encodes the pixel data into another transfer syntax; every
// write goes straight into the dataset it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "Ko/DicomImage.h"
#include "kobitmap/codec.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/transfer_syntax.h"

namespace Vu::Dicom {

class Image final : public Ko::Object<Image, Ko::Dicom::IImage> {
public:
    static constexpr GUID ClassId = {0x0C7E5A41, 0x9B2D, 0x4E8A, {0xB1, 0x36, 0x5F, 0x2C, 0x7D, 0x10, 0xA4, 0x93}};

    // An image bound to the pixel data element of the dataset; raises the
    // binding's failures ("Invalid image", "Invalid image encoding").
    static Ko::Handle<Image> Bind(Dataset& dataset, Element& pixels);
    // An image over a new, empty pixel data element of the given description,
    // with the dataset's pixel attributes written for it. Raises on failure;
    // the caller restores the dataset.
    static Ko::Handle<Image> Create(Dataset& dataset, Element& pixels, uint32_t width, uint32_t height,
                                    uint32_t format, double dpiX, double dpiY);

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    Ko::PixelFormat GetPixelFormat() override { return static_cast<Ko::PixelFormat>(m_format); }
    UINT GetWidth() override { return m_width; }
    UINT GetHeight() override { return m_height; }
    double GetDpiX() override { return m_dpiX; }
    double GetDpiY() override { return m_dpiY; }
    BYTE* GetPixels() override { return nullptr; }
    HRESULT CreateHBITMAP(HBITMAP* out) override;
    HRESULT GetWicSource(GUID wicFormat, IWICBitmapSource** out) override;

    HRESULT SetTransferSyntax(KoString* uid) override;
    HRESULT CreatePresentationState(Ko::Dicom::IPresentationState** out) override;
    UINT GetFrameCount() override;
    HRESULT GetFrame(UINT index, Ko::Dicom::IPresentationState* state, UINT flags, Ko::IBitmap** out) override;
    HRESULT SetFrame(UINT index, Ko::IBitmap* bitmap) override;

    Dataset& OwnDataset() const noexcept { return *m_dataset.Get(); }
    int32_t HighBit() const noexcept { return m_highBit; }
    int32_t BitsStored() const noexcept { return m_bitsStored; }
    // samples x bits x width x height / 8 of the bound format, in 64 bits.
    uint64_t FrameSize() const noexcept;

private:
    Image(Dataset& dataset, Element& pixels) noexcept;

    // The binding steps after the object exists.
    void BindToPixelData();
    void ReadPalette();
    // Replaces the decoder by one that reads the first fragment, when the
    // transfer syntax's own cannot; returns the record the codecs follow.
    const ko::dicom::transfer_syntax& CheckDecoder(const ko::dicom::transfer_syntax& named,
                                                   const ko::dicom::fragment& first);
    ko::codec::frame_info FrameInfo() const noexcept;
    // Decoder and encoder for the record, described by the image.
    std::unique_ptr<ko::codec::basic_decoder> MakeDecoder(const ko::dicom::transfer_syntax& syntax) const;
    std::unique_ptr<ko::codec::basic_encoder> MakeEncoder(const ko::dicom::transfer_syntax& syntax) const;
    // The decoder's frame count option (0 when unset).
    static uint32_t FrameCountOption(const ko::codec::basic_codec& codec);
    // The bytes of one frame: a run of the native fragment or a whole fragment.
    std::span<const uint8_t> FrameBytes(uint32_t index) const;
    // Frame bytes just read through (decoded, ranged, mapped through a
    // table): where they lie in a file's view, its pages under them need not
    // stay resident while the dataset is held (mapped_source::release); an
    // image shown keeps the frame made from them, not these.
    void ReleaseFrameBytes(std::span<const uint8_t> bytes) const noexcept;
    // The decoded frame with sign extension and palette applied.
    ko::pixel_buffer DecodeFrame(uint32_t index);
    // True for uncompressed grey samples of 8 or 16 bits, one per pixel, whose
    // stored bytes can be read in place (the frame's range, the display table)
    // without decoding the frame first.
    bool NativeGreyInPlace() const noexcept;
    // The grey frame through this library's own state's pipeline, by a table
    // of every stored value; an empty buffer when the frame is not of that kind.
    // A frame already decoded is taken from decoded (and left there), else
    // decoded receives the frame when it has to be decoded.
    ko::pixel_buffer DisplayByTable(uint32_t index, Ko::IEffectPipeline* pipeline, float min, float max,
                                    ko::pixel_buffer& decoded);
    // The lowest and highest stored sample of a grey frame of one 8- or
    // 16-bit sample per pixel, sign extension included; false for others.
    // Data that must be decoded first leave the decoded frame in decoded.
    bool StoredRange(uint32_t index, double& low, double& high, ko::pixel_buffer& decoded);
    // The pixel attributes of new pixel data.
    void PrepareNewPixelData();
    void Reencode(const ko::dicom::transfer_syntax& target);

    Ko::Handle<Dataset> m_dataset;
    Ko::Handle<Element> m_pixels;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_format = 0;
    double m_dpiX = 0.0;
    double m_dpiY = 0.0;
    int32_t m_highBit = 0;
    int32_t m_bitsStored = 0;
    Ko::Handle<Ko::IPalette> m_palette;
    std::unique_ptr<ko::codec::basic_decoder> m_decoder;
    std::unique_ptr<ko::codec::basic_encoder> m_encoder;
};

}  // namespace Vu::Dicom
