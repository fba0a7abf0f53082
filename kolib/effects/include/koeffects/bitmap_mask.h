// Vu::BitmapMask: the base of masks. Prepare builds a plane of signed 16-bit
// elements for an image (negative: leave the pixel; 0 to 32767: force it to
// element / 32767); Apply forces the pixels after other effects ran.
#pragma once

#include "koeffects/effect_base.h"

namespace Vu {

class BitmapMask : public Ko::Object<BitmapMask, Ko::IBitmapMask, Ko::ICloneable>, public AlgorithmBase {
public:
    static constexpr GUID ClassId = {0xDB876D7E, 0x91D4, 0x4B97, {0x8C, 0x7A, 0xA8, 0x95, 0x81, 0x09, 0x26, 0xC4}};

    using AlgorithmBase::AlgorithmBase;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT Configure(Ko::IPropertySet* parameters) override;
    HRESULT Apply(Ko::IBitmap* bitmap) override;
    HRESULT Prepare(Ko::IBitmap* bitmap) override;
    HRESULT Clone(const GUID& iid, void** out) override;

    // Forces the masked pixels of a gray float buffer of the plane's size.
    void Process(ko::pixel_buffer& pixels) override;

    // The mask kind fills the plane for the image (and may change it).
    virtual void BuildPlane(ko::pixel_buffer& pixels) = 0;
    virtual Ko::Handle<Ko::IBitmapMask> CreateCopy() = 0;

    ~BitmapMask() override = default;

protected:
    // A new plane of rows x columns elements, uninitialised.
    void ResetPlane(uint32_t rows, uint32_t columns);
    int16_t* PlaneData() const noexcept { return reinterpret_cast<int16_t*>(m_plane.pixels); }
    uint32_t PlaneRows() const noexcept { return m_rows; }
    uint32_t PlaneColumns() const noexcept { return m_columns; }

private:
    ko::pixel_buffer m_plane;  // its storage: the elements, rows first
    uint32_t m_rows = 0, m_columns = 0, m_stride = 0;
};

}  // namespace Vu
