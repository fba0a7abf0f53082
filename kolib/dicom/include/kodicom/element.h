// Vu::Dicom::Element, the library's DICOM element: a tag and a VR fixed at
// creation, and the element's values.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "kocore/object.h"
#include "kodicom/element_value.h"

namespace Vu::Dicom {

// A handle that takes over the one reference of a new object (null stays empty).
template <class T>
Ko::Handle<T> Adopt(T* object) noexcept
{
    Ko::Handle<T> handle;
    *handle.ReleaseAndGetAddressOf() = object;
    return handle;
}

// The held object with one reference of its own for an out argument (the
// handle keeps its reference).
template <class Interface, class T>
Interface* HandOut(const Ko::Handle<T>& handle) noexcept
{
    T* object = handle.Get();
    if (object)
        object->AddRef();
    return static_cast<Interface*>(object);
}

// IComparable by the class's own equality: 0 for an equal object of the same
// class, 1 for anything else (null, foreign, or a failure while comparing).
template <class Impl>
LONG CompareByEquality(const Impl& self, IUnknown* other)
{
    if (!other)
        return 1;
    Ko::Handle<Impl> theirs;
    if (FAILED(Impl::From(other, theirs)))
        return 1;
    return Vu::GuardedValue(LONG{1}, [&] { return Impl::Equals(self, *theirs.Get()) ? LONG{0} : LONG{1}; });
}

class Element final : public Ko::Object<Element, Ko::Dicom::IElement, Ko::ICloneable, Ko::IComparable> {
public:
    // Asked for through QueryInterface, an element of this library answers
    // with itself (one new reference).
    static constexpr GUID ClassId = {0x3273D260, 0xC447, 0x47E2, {0x98, 0x73, 0x32, 0xEB, 0x6B, 0x56, 0x4E, 0xA0}};

    // A new empty element whose value type follows from the tag and the VR;
    // an empty handle with E_OUTOFMEMORY recorded when it cannot be allocated.
    static Ko::Handle<Element> Create(uint32_t tag, uint16_t vr) noexcept;
    // A new element that takes over the value (its type is kept as given).
    static Ko::Handle<Element> CreateWithValue(uint32_t tag, uint16_t vr, ko::dicom::element_value&& value) noexcept;
    // Same tag and VR, the value copied deeply. Raises bad_value_access for an
    // empty item slot and std::bad_alloc when an object cannot be allocated.
    static Ko::Handle<Element> Copy(const Element& source);
    // Equal tags, VR codes and values.
    static bool Equals(const Element& a, const Element& b);
    // This library's element behind an interface; E_NOINTERFACE (recorded)
    // for another implementation, E_INVALIDARG for null.
    static HRESULT From(IUnknown* object, Ko::Handle<Element>& out) noexcept;

    uint32_t Tag() const noexcept { return m_tag; }
    uint16_t Vr() const noexcept { return m_vr; }
    ko::dicom::element_value& Value() noexcept { return m_value; }
    const ko::dicom::element_value& Value() const noexcept { return m_value; }
    Ko::Dicom::ValueKind Kind() const noexcept;

    // Appends a copy of other's values behind these. Null does nothing (0);
    // another tag or value kind: E_NOTIMPL. Raises bad_value_access when the
    // value types differ.
    HRESULT Append(const Element* other);

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    uint32_t GetTag() override { return m_tag; }
    uint16_t GetVR() override { return m_vr; }
    UINT GetCount() override;
    Ko::Dicom::ValueKind GetValueKind() override { return Kind(); }
    HRESULT GetInt64(UINT index, int64_t* out) override;
    HRESULT GetUInt64(UINT index, uint64_t* out) override;
    HRESULT GetString(UINT index, KoString** out) override;
    HRESULT GetDouble(UINT index, double* out) override;
    HRESULT GetItem(UINT index, Ko::Dicom::IDataset** out) override;
    HRESULT GetBytes(const uint8_t** data, UINT* length) override;
    HRESULT GetFragment(UINT index, const uint8_t** data, UINT* length) override;
    HRESULT Resize(UINT count) override;
    HRESULT SetInt64(UINT index, int64_t value) override;
    HRESULT SetUInt64(UINT index, uint64_t value) override;
    HRESULT SetString(UINT index, KoString* value) override;
    HRESULT SetDouble(UINT index, double value) override;
    HRESULT SetItem(UINT index, Ko::Dicom::IDataset* item) override;
    HRESULT SetBytes(const void* data, UINT length) override;
    HRESULT SetFragment(UINT index, const void* data, UINT length) override;
    HRESULT RemoveAt(UINT index) override;
    HRESULT Clear() override;
    HRESULT Clone(Ko::Dicom::IElement** out) override;

    HRESULT Clone(const GUID& iid, void** out) override;
    LONG CompareTo(IUnknown* other) override;

private:
    Element(uint32_t tag, uint16_t vr);
    Element(uint32_t tag, uint16_t vr, ko::dicom::element_value&& value) noexcept;

    // Grows the values to index + 1 when they are fewer.
    void GrowTo(UINT index);

    uint32_t m_tag;
    uint16_t m_vr;
    ko::dicom::element_value m_value;
};

}  // namespace Vu::Dicom
