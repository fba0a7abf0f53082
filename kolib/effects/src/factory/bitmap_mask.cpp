/*
 * Keeps a plane of signed 16-bit samples and writes it over gray float images, so that covered
 * pixels take the mask's value and the others stay. Prepare hands a bitmap's pixels to BuildPlane,
 * and ResetPlane sets the plane's storage and size together. Apply refuses a bitmap of another
 * size before Process merges the plane in, so the plane has to be built for that size first.
 */
#include "koeffects/bitmap_mask.h"

#include <stdexcept>

#include "koeffects/plane_toolkit.h"

namespace Vu {

HRESULT BitmapMask::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    // The parameter set is an object of its own, so the reference is taken on it and not on the
    // mask.
    if (Ko::SameId(iid, Ko::IPropertySet::IID)) {
        Parameters()->AddRef();
        *out = static_cast<Ko::IPropertySet*>(Parameters());
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT BitmapMask::Configure(Ko::IPropertySet* parameters)
{
    if (!parameters)
        return SetError(E_INVALIDARG);
    SetParameters(parameters);
    return S_OK;
}

HRESULT BitmapMask::Prepare(Ko::IBitmap* bitmap)
{
    if (!bitmap)
        return SetError(E_INVALIDARG);
    Bitmap* own = nullptr;
    const HRESULT result = Bitmap::FromInterface(bitmap, &own);
    if (FAILED(result))
        return result;
    Ko::Handle<Ko::IBitmap> hold;
    *hold.ReleaseAndGetAddressOf() = own;
    return Guarded([&] {
        BuildPlane(own->MutablePixels());
        return S_OK;
    });
}

HRESULT BitmapMask::Apply(Ko::IBitmap* bitmap)
{
    if (!bitmap)
        return SetError(E_INVALIDARG);
    if (bitmap->GetWidth() != m_columns || bitmap->GetHeight() != m_rows)
        return SetError(E_INVALIDARG);
    Bitmap* own = nullptr;
    const HRESULT result = Bitmap::FromInterface(bitmap, &own);
    if (FAILED(result))
        return result;
    Ko::Handle<Ko::IBitmap> hold;
    *hold.ReleaseAndGetAddressOf() = own;
    return Guarded([&] {
        Process(own->MutablePixels());
        return S_OK;
    });
}

void BitmapMask::Process(ko::pixel_buffer& pixels)
{
    const ko::imaging::float_plane plane = ko::imaging::gray_plane(pixels);
    if (plane.view.rows != m_rows || plane.view.columns != m_columns)
        throw std::invalid_argument("Invalid size");
    // A negative mask sample leaves the pixel as it is; 0 writes 0.0 and 32767 writes 1.0.
    if (!plane.view.empty())
        ko::imaging::mask_merge(plane.view, PlaneData(), m_stride);
}

HRESULT BitmapMask::Clone(const GUID& iid, void** out)
{
    Ko::Handle<Ko::IBitmapMask> copy = CreateCopy();
    if (!copy)
        return SetError(E_NOINTERFACE);
    return copy->QueryInterface(iid, out);
}

void BitmapMask::ResetPlane(uint32_t rows, uint32_t columns)
{
    // Allocated aside first: if Allocate throws, the old plane and its recorded size still match.
    ko::pixel_buffer plane;
    plane.Allocate(columns, rows, Ko::GrayInt16);
    m_plane = std::move(plane);
    m_rows = rows;
    m_columns = columns;
    m_stride = columns;
}

}  // namespace Vu
