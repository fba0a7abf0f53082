// The dataset object: elements kept in ascending tag order, found by binary
// search; copy, equality, path, and the lookups the reader, writer and
// network code share.
#include "kodicom/dataset.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "kocore/cloneable.h"
#include "kocore/error.h"
#include "kodicom/dictionary.h"
#include "kodicom/value_conversion.h"
#include "path.h"

namespace Vu::Dicom {

namespace {

constexpr uint32_t kTransferSyntaxUid = 0x00020010;
constexpr uint32_t kSpecificCharacterSet = 0x00080005;
constexpr uint32_t kCommandField = 0x00000100;

// The first text value of an element; null when there is none.
const std::string* FirstText(const Element* element) noexcept
{
    return element ? element->Value().at<std::string>(0) : nullptr;
}

}  // namespace

Ko::Handle<Dataset> Dataset::Create() noexcept
{
    return Adopt(new Dataset());  // null with E_OUTOFMEMORY recorded by the allocator
}

constexpr size_t kCopyRoom = 8;

// The copy's elements are copies too, so changing one dataset leaves the other alone. A failed
// allocation throws instead of returning null, so callers need not test the result.
Ko::Handle<Dataset> Dataset::Copy(const Dataset& source)
{
    Ko::Handle<Dataset> copy = Create();
    if (!copy)
        throw std::bad_alloc();
    // A copy mostly takes a few elements more (its own values set over a
    // prepared dataset, a query's level): room for them at once, rather than
    // twice the elements on the first one inserted.
    copy->m_elements.reserve(source.m_elements.size() + kCopyRoom);
    // Source order is already ascending, so pushing straight to the back keeps the order that
    // LowerBound relies on, without a search through Put.
    for (const ElementHandle& element : source.m_elements)
        copy->m_elements.push_back(Element::Copy(*element.Get()));  // already in tag order
    // The path is rebuilt from its text, so the two datasets do not share one path object.
    if (source.m_path.Get())
        copy->SetPathText(source.m_path->GetWideString());
    return copy;
}

// Both lists are in tag order with one element per tag, so comparing position by position is
// enough. The paths take no part: two datasets with equal elements and different paths are equal.
bool Dataset::Equals(const Dataset& a, const Dataset& b)
{
    if (&a == &b)
        return true;
    if (a.m_elements.size() != b.m_elements.size())
        return false;
    for (size_t i = 0; i < a.m_elements.size(); ++i) {
        if (!Element::Equals(*a.m_elements[i].Get(), *b.m_elements[i].Get()))
            return false;
    }
    return true;
}

HRESULT Dataset::From(IUnknown* object, Ko::Handle<Dataset>& out) noexcept
{
    if (!object)
        return Vu::SetError(E_INVALIDARG);
    void* found = nullptr;
    const HRESULT result = object->QueryInterface(ClassId, &found);
    if (FAILED(result))
        return result;
    // QueryInterface answers ClassId with an IDataset pointer stored as void*, so the cast must go
    // back through IDataset before going down to Dataset. Adopt takes over the reference that
    // QueryInterface added.
    out = Adopt(static_cast<Dataset*>(static_cast<Ko::Dicom::IDataset*>(found)));
    return S_OK;
}

// Gives the index of the first element whose tag is not below the given one, or the element count
// if there is none. It is also the insertion point, so callers must compare the tag found there
// before treating it as a match.
size_t Dataset::LowerBound(uint32_t tag) const noexcept
{
    // Decoding and copying put elements in tag order: a tag past the last
    // one goes at the end without a search.
    if (m_elements.empty() || m_elements.back()->Tag() < tag)
        return m_elements.size();
    const auto position = std::lower_bound(m_elements.begin(), m_elements.end(), tag,
                                           [](const ElementHandle& e, uint32_t t) { return e->Tag() < t; });
    return static_cast<size_t>(position - m_elements.begin());
}

// The pointer is borrowed: no reference is added, and replacing or removing the element may end
// its life. Callers that hand it out add a reference first.
Element* Dataset::FindElement(uint32_t tag) const noexcept
{
    const size_t position = LowerBound(tag);
    if (position < m_elements.size() && m_elements[position]->Tag() == tag)
        return m_elements[position].Get();
    return nullptr;
}

// Keeps tags ascending and unique, replacing an element with the same tag. With 00080005 and
// 00100010 present, putting 00080018 finds position 1, sees a different tag there and inserts
// before it. The returned index holds only until the list next changes.
size_t Dataset::Put(ElementHandle element)
{
    if (!element)
        throw std::invalid_argument("No element");
    const size_t position = LowerBound(element->Tag());
    if (position == m_elements.size())
        m_elements.push_back(std::move(element));
    else if (m_elements[position]->Tag() == element->Tag())
        m_elements[position] = std::move(element);
    else
        m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(position), std::move(element));
    return position;
}

size_t Dataset::Require(uint32_t tag, uint16_t vr)
{
    // The result of GetOrCreate is not examined here; the second search below both detects a
    // failed creation and finds the new position. The extra reference in the local handle is
    // dropped at the end of the block, while the list keeps its own.
    if (!FindElement(tag)) {
        Ko::Handle<Ko::Dicom::IElement> created;
        GetOrCreate(tag, vr, created.ReleaseAndGetAddressOf());
    }
    const size_t position = LowerBound(tag);
    if (position == m_elements.size() || m_elements[position]->Tag() != tag)
        throw std::range_error("No such tag");
    return position;
}

// Unlike Put, this keeps the element already present and appends the new values to it; a null
// element is ignored rather than refused.
void Dataset::Merge(ElementHandle element)
{
    if (!element)
        return;
    Element* present = FindElement(element->Tag());
    if (!present) {
        Put(std::move(element));
        return;
    }
    const HRESULT result = present->Append(element.Get());
    if (FAILED(result))
        ko::throw_system_error(result);
}

Dataset::ElementHandle Dataset::Take(uint32_t tag) noexcept
{
    const size_t position = LowerBound(tag);
    if (position == m_elements.size() || m_elements[position]->Tag() != tag)
        return {};
    // The handle is moved out before the slot is erased, so the reference passes to the caller.
    // Erasing keeps the vector's capacity, so putting one element back afterwards needs no
    // allocation.
    ElementHandle taken = std::move(m_elements[position]);
    m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(position));
    return taken;
}

std::span<const Dataset::ElementHandle> Dataset::GetGroup(uint16_t group) const noexcept
{
    const size_t first = LowerBound(static_cast<uint32_t>(group) << 16);
    // Group 0008 runs from the bound of 00080000 to that of 00090000. For FFFF the next group
    // would wrap to tag 0 and give an end before the start, so the list's end is used. The span is
    // a view, invalid once the list changes.
    const size_t last = group == 0xFFFF ? m_elements.size() : LowerBound(static_cast<uint32_t>(group + 1) << 16);
    return std::span<const ElementHandle>(m_elements.data() + first, last - first);
}

const ko::dicom::transfer_syntax* Dataset::GetTransferSyntax() const noexcept
{
    const std::string* uid = FirstText(FindElement(kTransferSyntaxUid));
    if (!uid)
        return nullptr;
    std::string_view text = *uid;
    // UIDs are padded to even length, so the 17 characters of "1.2.840.10008.1.2" may arrive with
    // a trailing NUL. Trailing NULs and spaces are dropped so that the lookup sees the bare UID.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty())
        return nullptr;
    return ko::dicom::find_transfer_syntax(text);
}

// Only the first value decides: no value gives ASCII, a blank one the ISO 2022 form, and anything
// else is looked up by its term.
const ko::dicom::charset* Dataset::GetCharacterSet() const noexcept
{
    const std::string* term = FirstText(FindElement(kSpecificCharacterSet));
    if (!term)
        return &ko::dicom::ascii_charset();
    // "\ISO 2022 IR 87": an empty first value is the default repertoire with
    // code extensions.
    if (term->find_first_not_of(' ') == std::string::npos)
        return &ko::dicom::iso2022_ascii_charset();
    return ko::dicom::find_charset(*term);
}

int32_t Dataset::GetCommandField() const noexcept
{
    const Element* element = FindElement(kCommandField);
    if (!element || element->Value().empty())
        return -1;
    // The value may be stored as a number or as text, depending on the element's VR, so each
    // storage type is handled; types that are neither give -1.
    return element->Value().visit([](const auto& array) -> int32_t {
        using Array = std::remove_cvref_t<decltype(array)>;
        if constexpr (std::is_same_v<Array, std::monostate>) {
            return -1;
        } else {
            using T = std::remove_cvref_t<decltype(array[0])>;
            if constexpr (std::is_integral_v<T>) {
                // Going through uint16_t keeps the result in 0 to 65535, so a signed -32736 reads
                // as 32800 (0x8020) and cannot be confused with the -1 for no command.
                return static_cast<uint16_t>(array[0]);
            } else if constexpr (std::is_same_v<T, std::string>) {
                const auto number = ko::dicom::parse_integer<uint16_t>(array[0]);
                return number ? *number : -1;
            } else {
                return -1;
            }
        }
    });
}

void Dataset::SetPathText(const char16_t* text)
{
    if (!text) {
        m_path = nullptr;
        return;
    }
    // Built in a local handle first: if creation fails, the dataset keeps its former path.
    Ko::Path path;
    const HRESULT result = Ko_CreatePathW(text, path.ReleaseAndGetAddressOf());
    if (FAILED(result))
        ko::throw_system_error(result);
    if (!path)
        throw std::bad_alloc();
    m_path = std::move(path);
}

HRESULT Dataset::QueryInterface(const GUID& iid, void** out)
{
    // ClassId identifies this implementation itself rather than a public interface; From uses it
    // to get from an unknown object back to a Dataset.
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::Dicom::IDataset*>(this);
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT Dataset::GetAt(UINT index, Ko::Dicom::IElement** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= m_elements.size())
        return Vu::SetError(E_BOUNDS);
    *out = HandOut<Ko::Dicom::IElement>(m_elements[index]);
    return S_OK;
}

// A missing tag is S_FALSE, a success code, and leaves *out unwritten, so callers must test for
// S_OK. A null out merely asks whether the tag is present.
HRESULT Dataset::Find(uint32_t tag, Ko::Dicom::IElement** out)
{
    Element* element = FindElement(tag);
    if (!element)
        return S_FALSE;
    if (out) {
        element->AddRef();
        *out = element;
    }
    return S_OK;
}

HRESULT Dataset::Insert(Ko::Dicom::IElement* element)
{
    if (!element)
        return Vu::SetError(E_INVALIDARG);
    ElementHandle own;
    const HRESULT result = Element::From(element, own);
    if (FAILED(result))
        return result;
    return Vu::Guarded([&] {
        Put(std::move(own));
        return S_OK;
    });
}

// S_OK means the element was there, S_FALSE that it was created. A present element keeps its own
// VR whatever vr says; for a new one, a vr of 0 takes the dictionary's.
HRESULT Dataset::GetOrCreate(uint32_t tag, uint16_t vr, Ko::Dicom::IElement** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (Element* present = FindElement(tag)) {
        present->AddRef();
        *out = present;
        return S_OK;
    }
    return Vu::Guarded([&] {
        const uint16_t chosen = vr != 0 ? vr : ko::dicom::dictionary_vr(tag);
        ElementHandle created = Element::Create(tag, chosen);
        if (!created)
            return E_OUTOFMEMORY;  // recorded by the allocator
        // The handle is passed by copy, not moved, because it is still needed to hand the element
        // out.
        Put(created);
        *out = HandOut<Ko::Dicom::IElement>(created);
        return S_FALSE;
    });
}

// The element leaves the dataset whether or not out is given; *out is written only when the tag
// was present.
void Dataset::Remove(uint32_t tag, Ko::Dicom::IElement** out)
{
    ElementHandle taken = Take(tag);
    if (taken.Get() && out)
        *out = HandOut<Ko::Dicom::IElement>(taken);
}

void Dataset::Clear()
{
    // Only the elements go; the path stays.
    m_elements.clear();
}

HRESULT Dataset::GetPath(Ko::IPath** out)
{
    if (!out)
        return Vu::SetError(E_NOINTERFACE);
    if (!m_path)
        return S_FALSE;
    *out = HandOut<Ko::IPath>(m_path);
    return S_OK;
}

HRESULT Dataset::SetPath(Ko::IPath* path)
{
    if (!path)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        std::u16string text;
        const HRESULT result = Vu::Path::TextOf(path, text);
        if (FAILED(result))
            return result;
        // The dataset makes its own path from the text instead of keeping the caller's object.
        // c_str() is never null, so an empty text does not take the branch that clears the path.
        SetPathText(text.c_str());
        return S_OK;
    });
}

HRESULT Dataset::Clone(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // Copy reports failure by throwing, so it runs inside Guarded, which yields the HRESULT
    // returned here.
    return Vu::Guarded([&] {
        Ko::Handle<Dataset> copy = Copy(*this);
        *out = HandOut<Ko::Dicom::IDataset>(copy);
        return S_OK;
    });
}

HRESULT Dataset::Clone(const GUID& iid, void** out)
{
    return Vu::CloneAsInterface<Ko::Dicom::IDataset>(*this, iid, out);
}

LONG Dataset::CompareTo(IUnknown* other)
{
    return CompareByEquality(*this, other);
}

}  // namespace Vu::Dicom
