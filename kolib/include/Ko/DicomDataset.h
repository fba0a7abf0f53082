// DICOM datasets and elements of the export interface: a dataset keeps its
// elements in ascending tag order; an element holds a tag, a VR and values
// stored in the binary form of the VR. Tags are group x 65536 + element; a VR
// is the 16-bit code of its two letters with the first letter in the low byte
// ("OB" is 0x424F), 0 meaning none given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Ko/ClientString.h"
#include "Ko/Collection.h"
#include "Ko/DateTime.h"
#include "Ko/Export.h"
#include "Ko/Path.h"
#include "Ko/Property.h"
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
// Reads a Part 10 file into a new dataset whose path is the file's (one of
// the file exports, declared here as well for the dataset holder).
KO_API HRESULT Ko_ReadDicomFile(Ko::IPath* path, Ko::Dicom::IDataset** out);

namespace Ko::Dicom {

class Dataset;
template <class T>
class ElementValues;

// Holder of an element. Iterating it gives its values as text; Values<T>()
// gives them as signed or unsigned 64-bit numbers, doubles, item datasets or
// date-times. Like every holder, a failed call leaves its result empty (or
// answers false) with the cause in the thread's error record, and an empty
// holder records E_POINTER.
class Element : public Handle<IElement>, public RandomAccessCollection<Element, String> {
public:
    using Handle<IElement>::Handle;
    Element() noexcept = default;
    Element(const Handle<IElement>& other) noexcept : Handle<IElement>(other) {}

    uint32_t GetTag() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetTag() : 0; }
    uint16_t GetVR() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetVR() : 0; }
    UINT GetCount() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    ValueKind GetValueKind() const noexcept
    {
        return detail::HeldOrRecord(m_pointer) ? m_pointer->GetValueKind() : ValueKind::None;
    }

    // The value as text (numbers in decimal); null when it cannot be read.
    String GetString(UINT index) const noexcept
    {
        String text;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetString(index, text.ReleaseAndGetAddressOf());
        return text;
    }
    String GetAt(UINT index) const noexcept { return GetString(index); }
    bool TryGetInt64(UINT index, int64_t& out) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->GetInt64(index, &out));
    }
    bool TryGetUInt64(UINT index, uint64_t& out) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->GetUInt64(index, &out));
    }
    bool TryGetDouble(UINT index, double& out) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->GetDouble(index, &out));
    }
    // The item dataset itself (shared, not copied); empty for an empty slot.
    Dataset GetItem(UINT index) const noexcept;
    // A DA, TM or DT value as a date-time (a time of day counts from day one);
    // the invalid value for other VRs and for text that is no date or time.
    DateTime GetDateTime(UINT index) const noexcept
    {
        const String text = GetString(index);
        if (!text)
            return DateTime::Invalid();
        DateTimeFormat format;
        switch (GetVR()) {
        case 0x4144: format = DateTimeFormatDicomDate; break;      // DA
        case 0x4D54: format = DateTimeFormatDicomTime; break;      // TM
        case 0x5444: format = DateTimeFormatDicomDateTime; break;  // DT
        default: return DateTime::Invalid();
        }
        DateTime value;
        if (FAILED(Ko_ParseDateTime(text.Get(), format, &value)))
            return DateTime::Invalid();
        return value;
    }
    // All values as one block (OB, OW, OL, OF, OD, OV), owned by the element.
    bool GetBytes(const uint8_t*& data, UINT& length) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->GetBytes(&data, &length));
    }
    bool GetFragment(UINT index, const uint8_t*& data, UINT& length) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->GetFragment(index, &data, &length));
    }

    // The values read as T: String, int64_t, uint64_t, double, Dataset or
    // DateTime. A value that cannot be read as T gives an empty string, 0, an
    // empty dataset or the invalid date-time.
    template <class T>
    ElementValues<T> Values() const noexcept;

    bool Resize(UINT count) const noexcept { return Call(&IElement::Resize, count); }
    bool SetInt64(UINT index, int64_t value) const noexcept { return Call(&IElement::SetInt64, index, value); }
    bool SetUInt64(UINT index, uint64_t value) const noexcept { return Call(&IElement::SetUInt64, index, value); }
    bool SetDouble(UINT index, double value) const noexcept { return Call(&IElement::SetDouble, index, value); }
    bool SetString(UINT index, const String& value) const noexcept
    {
        return Call(&IElement::SetString, index, value.Get());
    }
    bool SetString(UINT index, const char* value) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument text(value);
        return SUCCEEDED(m_pointer->SetString(index, text.string));
    }
    bool SetItem(UINT index, const Dataset& item) const noexcept;
    bool SetBytes(const void* data, UINT length) const noexcept { return Call(&IElement::SetBytes, data, length); }
    bool SetFragment(UINT index, const void* data, UINT length) const noexcept
    {
        return Call(&IElement::SetFragment, index, data, length);
    }
    // True also when there was no value at the index (nothing removed).
    bool RemoveAt(UINT index) const noexcept { return Call(&IElement::RemoveAt, index); }
    bool Clear() const noexcept { return Call(&IElement::Clear); }

    // A deep copy (sequence items copied too).
    Element Clone() const noexcept
    {
        Element copy;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Clone(copy.ReleaseAndGetAddressOf());
        return copy;
    }
    // Same tag, VR and values; false for an empty holder on either side.
    bool Equals(const Element& other) const noexcept { return Compare(m_pointer, other.Get()); }

private:
    template <class... Parameters, class... Arguments>
    bool Call(HRESULT (IElement::*operation)(Parameters...), Arguments&&... arguments) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED((m_pointer->*operation)(arguments...));
    }

    friend class Dataset;
    // The IComparable answer of one object about another; false when either is absent.
    static bool Compare(IUnknown* object, IUnknown* other) noexcept
    {
        if (!detail::HeldOrRecord(object))
            return false;
        Handle<IComparable> comparable;
        if (FAILED(object->QueryInterface(IComparable::IID, reinterpret_cast<void**>(comparable.ReleaseAndGetAddressOf()))))
            return false;
        return other && comparable->CompareTo(other) == 0;
    }
};

// Holder of a dataset, indexed over its elements in tag order.
class Dataset : public Handle<IDataset>, public RandomAccessCollection<Dataset, Element> {
public:
    using Handle<IDataset>::Handle;
    // A new empty dataset (Ko_CreateDicomDataset); empty on failure.
    Dataset() noexcept { Ko_CreateDicomDataset(ReleaseAndGetAddressOf()); }
    // An empty holder.
    Dataset(std::nullptr_t) noexcept {}
    // The dataset of a Part 10 file (Ko_ReadDicomFile); empty on failure.
    explicit Dataset(const Path& path) noexcept { Ko_ReadDicomFile(path.Get(), ReleaseAndGetAddressOf()); }
    Dataset(const Handle<IDataset>& other) noexcept : Handle<IDataset>(other) {}

    UINT GetCount() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    Element GetAt(UINT index) const noexcept
    {
        Element element;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetAt(index, element.ReleaseAndGetAddressOf());
        return element;
    }
    bool Contains(uint32_t tag) const noexcept { return detail::HeldOrRecord(m_pointer) && m_pointer->Contains(tag) == 1; }
    // The element of the tag (shared, not copied); empty when absent.
    Element GetElement(uint32_t tag) const noexcept
    {
        Element element;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Find(tag, element.ReleaseAndGetAddressOf());
        return element;
    }
    // The element of the tag, made empty with the VR when absent (VR 0: the
    // dictionary's); a present element keeps its own VR.
    Element GetOrCreate(uint32_t tag, uint16_t vr = 0) const noexcept
    {
        Element element;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetOrCreate(tag, vr, element.ReleaseAndGetAddressOf());
        return element;
    }
    // Stores the element itself, replacing an element of the same tag.
    bool Insert(const Element& element) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Insert(element.Get()));
    }
    // The removed element; empty when the tag was absent.
    Element Remove(uint32_t tag) const noexcept
    {
        Element removed;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Remove(tag, removed.ReleaseAndGetAddressOf());
        return removed;
    }
    // Releases every element; the path stays.
    void Clear() const noexcept
    {
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Clear();
    }
    // The file the dataset came from or was last given; empty when none.
    Path GetPath() const noexcept
    {
        Path path;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetPath(path.ReleaseAndGetAddressOf());
        return path;
    }
    bool SetPath(const Path& path) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetPath(path.Get()));
    }
    // A deep copy: elements, items to any depth, and the path.
    Dataset Clone() const noexcept
    {
        Dataset copy(nullptr);
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Clone(copy.ReleaseAndGetAddressOf());
        return copy;
    }
    // The first value of SOP Class UID (0008,0016), else of a command's
    // Affected (0000,0002), then Requested SOP Class UID (0000,0003); empty
    // when none gives a value.
    String GetSopClassUid() const noexcept
    {
        for (const uint32_t tag : {0x00080016u, 0x00000002u, 0x00000003u}) {
            const Element element = Contains(tag) ? GetElement(tag) : Element();
            if (element.Get() && element.GetCount() > 0)
                if (String uid = element.GetString(0); !uid.IsEmpty())
                    return uid;
        }
        return String();
    }
    // Element by element equal; false for an empty holder on either side.
    bool Equals(const Dataset& other) const noexcept { return Element::Compare(m_pointer, other.Get()); }
};

inline Dataset Element::GetItem(UINT index) const noexcept
{
    Dataset item(nullptr);
    if (detail::HeldOrRecord(m_pointer))
        m_pointer->GetItem(index, item.ReleaseAndGetAddressOf());
    return item;
}

inline bool Element::SetItem(UINT index, const Dataset& item) const noexcept
{
    return Call(&IElement::SetItem, index, item.Get());
}

// The values of an element read as T, indexed and iterable.
template <class T>
class ElementValues : public RandomAccessCollection<ElementValues<T>, T> {
    static_assert(std::is_same_v<T, String> || std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
                      std::is_same_v<T, double> || std::is_same_v<T, Dataset> || std::is_same_v<T, DateTime>,
                  "element values read as text, 64-bit numbers, doubles, datasets or date-times");

public:
    explicit ElementValues(const Element& element) noexcept : m_element(element) {}

    UINT GetCount() const noexcept { return m_element.GetCount(); }
    T GetAt(UINT index) const noexcept
    {
        if constexpr (std::is_same_v<T, String>) {
            return m_element.GetString(index);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            int64_t value = 0;
            m_element.TryGetInt64(index, value);
            return value;
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            uint64_t value = 0;
            m_element.TryGetUInt64(index, value);
            return value;
        } else if constexpr (std::is_same_v<T, double>) {
            double value = 0;
            m_element.TryGetDouble(index, value);
            return value;
        } else if constexpr (std::is_same_v<T, Dataset>) {
            return m_element.GetItem(index);
        } else {
            return m_element.GetDateTime(index);
        }
    }

private:
    Element m_element;
};

template <class T>
ElementValues<T> Element::Values() const noexcept
{
    return ElementValues<T>(*this);
}

}  // namespace Ko::Dicom
