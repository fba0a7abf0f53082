// DICOM datasets and elements of the export interface: a dataset keeps its
// elements in ascending tag order; an element holds a tag, a VR and values
// stored in the binary form of the VR. Tags are group x 65536 + element; a VR
// is the 16-bit code of its two letters with the first letter in the low byte
// ("OB" is 0x424F), 0 meaning none given.
#pragma once

#include <cstdint>

#include "Ko/Export.h"
#include "Ko/Path.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"
#include "Ko/Variant.h"

namespace Ko::Dicom {

struct IDataset;
struct IImage;

// How an element's values can be read (IElement::GetValueKind).
enum class ValueKind : uint32_t {
    None = 0,       // no values possible (also the signed 8-bit values of an element without VR)
    Text = 1,
    Signed = 2,     // SS, SL, SV
    Unsigned = 3,   // US, UL, UV
    Float = 4,      // FL, FD, OD
    Sequence = 5,   // SQ: one dataset per value
    Bytes = 6,      // OB, UN, OW, OL, OV, OF, AT: numbers of the VR's width
    Fragments = 7,  // pixel data: one byte string per value
};

// One element. Values are counted from 0; the setters grow the values to the
// index first. Pointers handed out by GetBytes and GetFragment point into the
// element's own storage and stay valid until its values next change.
struct IElement : IUnknown {
    static constexpr GUID IID = {0x70F1F1E9, 0x3CFD, 0x4B5A, {0x9F, 0xF5, 0xE7, 0xF8, 0xDF, 0xC7, 0x1D, 0x45}};
    using BaseInterface = IUnknown;

    virtual uint32_t GetTag() = 0;
    virtual uint16_t GetVR() = 0;
    virtual UINT GetCount() = 0;
    virtual ValueKind GetValueKind() = 0;
    // Conversions that are not possible fail with E_FAIL and "Type mismatch"
    // recorded; no value at the index: E_BOUNDS. A failed getter leaves out alone.
    virtual HRESULT GetInt64(UINT index, int64_t* out) = 0;
    virtual HRESULT GetUInt64(UINT index, uint64_t* out) = 0;
    virtual HRESULT GetString(UINT index, KoString** out) = 0;
    virtual HRESULT GetDouble(UINT index, double* out) = 0;
    // The item itself with a reference (null for an empty item slot).
    virtual HRESULT GetItem(UINT index, IDataset** out) = 0;
    // All values as one block (OB, OW, OL, OF, OD, OV only); an empty block is null.
    virtual HRESULT GetBytes(const uint8_t** data, UINT* length) = 0;
    virtual HRESULT GetFragment(UINT index, const uint8_t** data, UINT* length) = 0;
    virtual HRESULT Resize(UINT count) = 0;
    virtual HRESULT SetInt64(UINT index, int64_t value) = 0;
    virtual HRESULT SetUInt64(UINT index, uint64_t value) = 0;
    // A null string counts as empty.
    virtual HRESULT SetString(UINT index, KoString* value) = 0;
    virtual HRESULT SetDouble(UINT index, double value) = 0;
    // Stores the dataset itself (not a copy); one of this library's datasets only.
    virtual HRESULT SetItem(UINT index, IDataset* item) = 0;
    virtual HRESULT SetBytes(const void* data, UINT length) = 0;
    // Stores a copy of the bytes; length 0 makes an empty fragment.
    virtual HRESULT SetFragment(UINT index, const void* data, UINT length) = 0;
    // 1 when there is no value at the index.
    virtual HRESULT RemoveAt(UINT index) = 0;
    virtual HRESULT Clear() = 0;
    // A deep copy (sequence items copied too).
    virtual HRESULT Clone(IElement** out) = 0;

protected:
    ~IElement() = default;
};

// A dataset: at most one element per tag, in ascending tag order. Elements
// and items are shared, never copied, except by Clone.
struct IDataset : IUnknown {
    static constexpr GUID IID = {0x5A87D5DE, 0x56BD, 0x47EC, {0xB4, 0x58, 0x8D, 0xB2, 0x58, 0xF2, 0x24, 0x97}};
    using BaseInterface = IUnknown;

    virtual UINT GetCount() = 0;
    // E_BOUNDS when the index is not below the count.
    virtual HRESULT GetAt(UINT index, IElement** out) = 0;
    // 1 when an element of the tag is present, else 0 (not a result code).
    virtual BOOL Contains(uint32_t tag) = 0;
    // 0 when present (out, when given, receives the element); 1 when absent.
    virtual HRESULT Find(uint32_t tag, IElement** out) = 0;
    // Stores the element itself, replacing an element of the same tag.
    virtual HRESULT Insert(IElement* element) = 0;
    // 0 with the present element (its VR kept); 1 with a new empty element of
    // the VR (VR 0: the dictionary's, "UN" for a tag it lacks).
    virtual HRESULT GetOrCreate(uint32_t tag, uint16_t vr, IElement** out) = 0;
    // Out, when given and the tag is present, receives the removed element.
    virtual void Remove(uint32_t tag, IElement** out) = 0;
    // Releases every element; the path stays.
    virtual void Clear() = 0;
    // 1 when the dataset holds no pixel data to show.
    virtual HRESULT GetImage(IImage** out) = 0;
    virtual HRESULT CreateImage(INT width, INT height, UINT pixelFormat, double dpiX, double dpiY,
                                IImage** out) = 0;
    // 1 when no path is set.
    virtual HRESULT GetPath(IPath** out) = 0;
    // Keeps a new path object with the path's text (one of this library's paths).
    virtual HRESULT SetPath(IPath* path) = 0;
    // A deep copy: elements, items to any depth, and the path.
    virtual HRESULT Clone(IDataset** out) = 0;

protected:
    ~IDataset() = default;
};

}  // namespace Ko::Dicom

// A new empty dataset without a path.
KO_API HRESULT Ko_CreateDicomDataset(Ko::Dicom::IDataset** out);
