// Vu::Dicom::Dataset, the library's DICOM dataset: element handles strictly
// ascending by tag, and the path of the file it came from or was last given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "kocore/object.h"
#include "kodicom/charset.h"
#include "kodicom/element.h"
#include "kodicom/transfer_syntax.h"

namespace Vu::Dicom {

class Dataset final : public Ko::Object<Dataset, Ko::Dicom::IDataset, Ko::ICloneable, Ko::IComparable> {
public:
    // Asked for through QueryInterface, a dataset of this library answers
    // with itself (one new reference).
    static constexpr GUID ClassId = {0x32818729, 0x9D32, 0x4F57, {0xAC, 0x73, 0x32, 0x08, 0x81, 0x10, 0xF7, 0x14}};

    using ElementHandle = Ko::Handle<Element>;

    // A new empty dataset; an empty handle with E_OUTOFMEMORY recorded when it
    // cannot be allocated.
    static Ko::Handle<Dataset> Create() noexcept;
    // A deep copy: every element copied, items to any depth, and a new path
    // object of the same text. Raises bad_value_access for an empty item slot
    // and std::bad_alloc when an object cannot be allocated.
    static Ko::Handle<Dataset> Copy(const Dataset& source);
    // Same number of elements, pairwise equal by Element::Equals.
    static bool Equals(const Dataset& a, const Dataset& b);
    // This library's dataset behind an interface; E_NOINTERFACE (recorded)
    // for another implementation, E_INVALIDARG for null.
    static HRESULT From(IUnknown* object, Ko::Handle<Dataset>& out) noexcept;

    // Every element in ascending tag order.
    std::span<const ElementHandle> Elements() const noexcept { return m_elements; }
    size_t Size() const noexcept { return m_elements.size(); }
    Element& At(size_t position) const noexcept { return *m_elements[position].Get(); }

    // Position of the first element whose tag is not below the tag.
    size_t LowerBound(uint32_t tag) const noexcept;
    // The element of the tag, borrowed; null when absent.
    Element* FindElement(uint32_t tag) const noexcept;
    // Inserts in tag order or replaces the element of the same tag; returns
    // the position. A null handle is refused (std::invalid_argument).
    size_t Put(ElementHandle element);
    // Position of the element of the tag, created empty with the VR (0: the
    // dictionary's) when absent; std::range_error "No such tag" when it
    // cannot be had.
    size_t Require(uint32_t tag, uint16_t vr);
    // Inserts the element when its tag is absent; otherwise appends its values
    // to the present element, which stays. Raises what Element::Append raises;
    // E_NOTIMPL from Append is raised as a system error.
    void Merge(ElementHandle element);
    // Removes the element of the tag and hands it out (an empty handle when absent).
    ElementHandle Take(uint32_t tag) noexcept;
    // The consecutive elements of one group; an empty range where they would
    // stand when there are none.
    std::span<const ElementHandle> GetGroup(uint16_t group) const noexcept;

    // The record of (0002,0010)'s first value (trailing NUL and space pads
    // ignored); null when absent, not text, empty or unknown.
    const ko::dicom::transfer_syntax* GetTransferSyntax() const noexcept;
    // The record of (0008,0005)'s first value (an empty first value is the
    // ISO 2022 default repertoire); ASCII when the element is absent, not
    // text or empty; null for an unknown name.
    const ko::dicom::charset* GetCharacterSet() const noexcept;
    // (0000,0100)'s first value as an unsigned 16-bit number; -1 when absent,
    // without a value or not a number.
    int32_t GetCommandField() const noexcept;

    const Ko::Path& PathObject() const noexcept { return m_path; }
    // Keeps a new path object made from the UTF-16 text (never the caller's
    // object); an empty text clears the path. Raises std::bad_alloc.
    void SetPathText(const char16_t* text);

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    UINT GetCount() override { return static_cast<UINT>(m_elements.size()); }
    HRESULT GetAt(UINT index, Ko::Dicom::IElement** out) override;
    BOOL Contains(uint32_t tag) override { return FindElement(tag) ? 1 : 0; }
    HRESULT Find(uint32_t tag, Ko::Dicom::IElement** out) override;
    HRESULT Insert(Ko::Dicom::IElement* element) override;
    HRESULT GetOrCreate(uint32_t tag, uint16_t vr, Ko::Dicom::IElement** out) override;
    void Remove(uint32_t tag, Ko::Dicom::IElement** out) override;
    void Clear() override;
    HRESULT GetImage(Ko::Dicom::IImage** out) override;
    HRESULT CreateImage(INT width, INT height, UINT pixelFormat, double dpiX, double dpiY,
                        Ko::Dicom::IImage** out) override;
    HRESULT GetPath(Ko::IPath** out) override;
    HRESULT SetPath(Ko::IPath* path) override;
    HRESULT Clone(Ko::Dicom::IDataset** out) override;

    HRESULT Clone(const GUID& iid, void** out) override;
    LONG CompareTo(IUnknown* other) override;

private:
    Dataset() = default;

    std::vector<ElementHandle> m_elements;
    Ko::Path m_path;
};

}  // namespace Vu::Dicom
