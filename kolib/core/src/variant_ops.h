// Variant operations shared by the variant exports, the variant object and
// the property code. Destinations are treated as holding nothing.
#pragma once

#include <cstddef>
#include <string_view>

#include "Ko/Variant.h"

namespace Vu::Variants {

// All 16 bytes zero (Empty).
inline void Zero(Ko::Variant& variant) noexcept
{
    variant.type = Ko::VariantTypeEmpty;
    variant.count = 0;
    variant.value.uint64 = 0;
}

// The object of a Path, Blob, Props or Unknown variant (null otherwise).
IUnknown* ObjectOf(const Ko::Variant& variant) noexcept;

// Drops what the value owns; the record itself is left as it was.
void ReleaseValue(Ko::Variant& variant) noexcept;

// Bytes of an element array of `count` variants; 0 when that size does not
// fit the 32-bit sizes of the interfaces (the request is then refused).
std::size_t VectorBytes(std::size_t count) noexcept;

// Makes `variant` a Vector of `count` elements: copies of `elements`, or all
// Empty without them. E_OUTOFMEMORY (recorded) leaves a Vector with no array.
HRESULT InitVector(Ko::Variant& variant, const Ko::Variant* elements, UINT count) noexcept;
// A new array of `count` Empty elements with one strong reference; null with
// E_OUTOFMEMORY recorded.
Ko::Variant* NewElementArray(UINT count) noexcept;
// Drops one strong reference; the last destroys the `count` elements.
void ReleaseElementArray(Ko::Variant* elements, UINT count) noexcept;

HRESULT Copy(Ko::Variant& destination, const Ko::Variant& source) noexcept;
HRESULT Clone(Ko::Variant& destination, const Ko::Variant& source) noexcept;
// The conversion matrix; the destination is untouched on failure.
HRESULT Convert(Ko::Variant& destination, const Ko::Variant& source, UINT type) noexcept;
INT Compare(const Ko::Variant* first, const Ko::Variant* second, HRESULT* conversion) noexcept;

// Paths through their interface: text of a path (null path: null string),
// and a new path from text.
HRESULT PathText(Ko::IPath* path, KoString** out) noexcept;
HRESULT PathFromText(std::string_view text, Ko::IPath** out) noexcept;

}  // namespace Vu::Variants
