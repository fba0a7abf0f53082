// The element object: creation, copy, equality, and the interface's counting,
// kind, item, fragment and byte-block operations. The number and text
// getters and setters are in element_numbers.cpp.
#include "kodicom/element.h"

#include <cstring>
#include <limits>
#include <new>

#include "kocore/cloneable.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/errors.h"

namespace Vu::Dicom {

namespace {

using ko::dicom::value_type;

// The width of one value for GetBytes and SetBytes, by VR; 0 for the VRs
// those operations do not serve.
unsigned ByteBlockWidth(uint16_t vr) noexcept
{
    namespace v = ko::dicom::vr;
    // Only the VRs for blocks of binary data have a width. US also holds 16-bit numbers but falls
    // to 0, so GetBytes and SetBytes answer it with a type mismatch.
    switch (vr) {
    case v::OB: return 1;
    case v::OW: return 2;
    case v::OL: case v::OF: return 4;
    case v::OD: case v::OV: return 8;
    default: return 0;
    }
}

// Throws inside Guarded so that this error takes the same way to an HRESULT as those thrown
// elsewhere. The lambda names its return type because it has no return statement to deduce it
// from.
HRESULT TypeMismatch() noexcept
{
    return Vu::Guarded([]() -> HRESULT { ko::dicom::throw_error(ko::dicom::errc::type_mismatch); });
}

// A plain cast would turn a size of 4294967296 into 0. As it throws, it has to be called inside
// Guarded.
UINT CheckedLength(size_t size)
{
    if (size > std::numeric_limits<UINT>::max())
        throw std::length_error("Value too long");
    return static_cast<UINT>(size);
}

}  // namespace

Element::Element(uint32_t tag, uint16_t vr)
    : m_tag(tag), m_vr(vr), m_value(ko::dicom::value_storage_kind(tag, vr))
{
}

// Takes the value as given, without comparing its type with the VR. The byte operations therefore
// check the store as well as the VR.
Element::Element(uint32_t tag, uint16_t vr, ko::dicom::element_value&& value) noexcept
    : m_tag(tag), m_vr(vr), m_value(std::move(value))
{
}

Ko::Handle<Element> Element::Create(uint32_t tag, uint16_t vr) noexcept
{
    return Adopt(new Element(tag, vr));  // null with E_OUTOFMEMORY recorded by the allocator
}

// The value is moved from. The result may be null, which callers in this library test and turn
// into std::bad_alloc.
Ko::Handle<Element> Element::CreateWithValue(uint32_t tag, uint16_t vr, ko::dicom::element_value&& value) noexcept
{
    return Adopt(new Element(tag, vr, std::move(value)));
}

// Unlike the two creators above, this throws when memory runs out, so its result need not be
// tested.
Ko::Handle<Element> Element::Copy(const Element& source)
{
    ko::dicom::element_value copied = source.m_value.copy();
    Ko::Handle<Element> copy = CreateWithValue(source.m_tag, source.m_vr, std::move(copied));
    if (!copy)
        throw std::bad_alloc();
    return copy;
}

// The VR counts too: equal text under two different VRs is not equal. The record keys of a
// directory are compared this way.
bool Element::Equals(const Element& a, const Element& b)
{
    return a.m_tag == b.m_tag && a.m_vr == b.m_vr && a.m_value.equals(b.m_value);
}

// Gets from any interface pointer to the object behind it. ClassId is answered by this class's own
// QueryInterface, so an object that does not know it is refused with its own error.
HRESULT Element::From(IUnknown* object, Ko::Handle<Element>& out) noexcept
{
    if (!object)
        return Vu::SetError(E_INVALIDARG);
    void* found = nullptr;
    const HRESULT result = object->QueryInterface(ClassId, &found);
    if (FAILED(result))
        return result;
    // The cast goes back through IElement because QueryInterface stored that pointer; going
    // straight to Element could give a wrong address. Adopt takes over the reference
    // QueryInterface added.
    out = Adopt(static_cast<Element*>(static_cast<Ko::Dicom::IElement*>(found)));
    return S_OK;
}

Ko::Dicom::ValueKind Element::Kind() const noexcept
{
    namespace v = ko::dicom::vr;
    using Ko::Dicom::ValueKind;
    // The store alone does not settle the kind: 16-bit unsigned numbers are Unsigned under US but
    // Bytes under OW.
    switch (m_value.type()) {
    case value_type::text: return ValueKind::Text;
    case value_type::int16: case value_type::int32: case value_type::int64: return ValueKind::Signed;
    case value_type::uint16: return m_vr == v::US ? ValueKind::Unsigned : ValueKind::Bytes;
    case value_type::uint32: return m_vr == v::UL ? ValueKind::Unsigned : ValueKind::Bytes;
    case value_type::uint64: return m_vr == v::UV ? ValueKind::Unsigned : ValueKind::Bytes;
    case value_type::float32: return m_vr == v::FL ? ValueKind::Float : ValueKind::Bytes;
    case value_type::float64: return ValueKind::Float;
    case value_type::uint8: return ValueKind::Bytes;
    case value_type::items: return ValueKind::Sequence;
    case value_type::fragments: return ValueKind::Fragments;
    default: return ValueKind::None;
    }
}

// A null element counts as nothing to append. Tag and kind must both agree, otherwise the value
// stays as it was.
HRESULT Element::Append(const Element* other)
{
    if (!other)
        return S_OK;
    if (other->m_tag != m_tag || other->Kind() != Kind())
        return Vu::SetError(E_NOTIMPL);
    m_value.append(other->m_value);
    return S_OK;
}

HRESULT Element::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        // The caller receives a reference of its own, which From adopts.
        AddRef();
        *out = static_cast<Ko::Dicom::IElement*>(this);
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

UINT Element::GetCount()
{
    return static_cast<UINT>(m_value.count());
}

// Only ever grows. Index 4 in a value of 2 makes the count 5. The sum is done in size_t, as index
// 4294967295 plus one would wrap to 0 in a UINT.
void Element::GrowTo(UINT index)
{
    const size_t wanted = static_cast<size_t>(index) + 1;
    if (m_value.count() < wanted)
        m_value.resize(wanted);
}

HRESULT Element::GetItem(UINT index, Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (m_value.type() != value_type::items)
        return TypeMismatch();
    // Checked after the type, since the count of a number or text value says nothing about items.
    if (index >= m_value.count())
        return Vu::SetError(E_BOUNDS);
    *out = HandOut<Ko::Dicom::IDataset>(m_value.item(index));
    return S_OK;
}

HRESULT Element::SetItem(UINT index, Ko::Dicom::IDataset* item)
{
    if (!item)
        return Vu::SetError(E_INVALIDARG);
    if (m_value.type() != value_type::items)
        return TypeMismatch();
    return Vu::Guarded([&] {
        // An index past the end is no error here, unlike in GetItem: the sequence is lengthened to
        // reach it.
        GrowTo(index);
        Ko::Handle<Dataset> dataset;
        const HRESULT result = Dataset::From(item, dataset);
        if (FAILED(result))
            return result;
        m_value.item(index) = std::move(dataset);
        return S_OK;
    });
}

// Hands out a pointer into the element's own store, not a copy, so it holds only until the value
// changes or the element goes. The length is in bytes, and an empty value gives null and 0.
HRESULT Element::GetBytes(const uint8_t** data, UINT* length)
{
    if (!data || !length)
        return Vu::SetError(E_INVALIDARG);
    const unsigned width = ByteBlockWidth(m_vr);
    if (width == 0)
        return TypeMismatch();
    return Vu::Guarded([&] {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        // The VR promises a width, but the store may hold something else, as CreateWithValue
        // accepts any pairing.
        if (!m_value.number_bytes(width, bytes, size))
            throw ko::dicom::bad_value_access();
        const UINT checked = CheckedLength(size);
        *data = checked ? bytes : nullptr;
        *length = checked;
        return S_OK;
    });
}

HRESULT Element::SetBytes(const void* data, UINT length)
{
    if (!data)
        return Vu::SetError(E_INVALIDARG);
    const unsigned width = ByteBlockWidth(m_vr);
    if (width == 0)
        return TypeMismatch();
    return Vu::Guarded([&] {
        // Checked before resizing, so that a store of another kind is never grown.
        if (ko::dicom::element_value::number_width(m_value.type()) != width)
            throw ko::dicom::bad_value_access();
        // Only whole values are kept: 7 bytes under OW make 3 values, and size below becomes 6, so
        // the copy never reads past the caller's data.
        m_value.resize(length / width);
        uint8_t* target = nullptr;
        size_t size = 0;
        if (!m_value.number_bytes(width, target, size))
            throw ko::dicom::bad_value_access();
        // An empty store may have no address to give, and memcpy must not get a null pointer even
        // for 0 bytes.
        if (size)
            std::memcpy(target, data, size);
        return S_OK;
    });
}

HRESULT Element::GetFragment(UINT index, const uint8_t** data, UINT* length)
{
    if (!data || !length)
        return Vu::SetError(E_INVALIDARG);
    if (m_value.type() != value_type::fragments)
        return TypeMismatch();
    if (index >= m_value.count())
        return Vu::SetError(E_BOUNDS);
    return Vu::Guarded([&] {
        const ko::dicom::fragment& bytes = m_value.fragment_at(index);
        const UINT checked = CheckedLength(bytes.size());
        *data = checked ? bytes.data() : nullptr;
        *length = checked;
        return S_OK;
    });
}

HRESULT Element::SetFragment(UINT index, const void* data, UINT length)
{
    if (!data)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const auto* first = static_cast<const uint8_t*>(data);
        // Copied before the list grows: the data may come from GetFragment on this same element,
        // and a failed allocation here leaves the element unchanged.
        ko::dicom::fragment copy(first, first + length);
        if (m_value.type() != value_type::fragments)
            return Vu::SetError(E_NOINTERFACE);
        GrowTo(index);
        m_value.fragment_at(index) = std::move(copy);
        return S_OK;
    });
}

// The count is in values, items or fragments, not in bytes.
HRESULT Element::Resize(UINT count)
{
    return Vu::Guarded([&] {
        m_value.resize(count);
        return S_OK;
    });
}

HRESULT Element::RemoveAt(UINT index)
{
    // S_FALSE is a success code, so a caller testing with FAILED sees no error when there was
    // nothing to remove.
    if (index >= m_value.count())
        return S_FALSE;
    return Vu::Guarded([&] {
        m_value.remove_at(index);
        return S_OK;
    });
}

// Empties the value only; tag and VR stay.
HRESULT Element::Clear()
{
    m_value.clear();
    return S_OK;
}

HRESULT Element::Clone(Ko::Dicom::IElement** out)
{
    if (!out)
        return Vu::SetError(E_NOINTERFACE);
    return Vu::Guarded([&] {
        // Copy throws rather than return null, so the handle always holds an element here.
        Ko::Handle<Element> copy = Copy(*this);
        *out = HandOut<Ko::Dicom::IElement>(copy);
        return S_OK;
    });
}

HRESULT Element::Clone(const GUID& iid, void** out)
{
    return Vu::CloneAsInterface<Ko::Dicom::IElement>(*this, iid, out);
}

LONG Element::CompareTo(IUnknown* other)
{
    return CompareByEquality(*this, other);
}

}  // namespace Vu::Dicom
