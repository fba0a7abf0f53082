// Variants: the library's one tagged value, a 16-byte record in the caller's
// memory (a 32-bit type, 4 further bytes, an 8-byte value), the exports that
// make, copy, clone, convert, compare and release it, and the heap variant
// object behind Ko::IVariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "Ko/Buffer.h"
#include "Ko/DateTime.h"
#include "Ko/Error.h"
#include "Ko/Path.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

// A window handle; the window is never owned by a variant.
struct HWND__;
using HWND = HWND__*;

namespace Ko {

struct IPropertySet;
class PropertySet;

enum VariantType : UINT {
    VariantTypeEmpty = 0,
    VariantTypeBool = 1,
    VariantTypeInt8 = 2,
    VariantTypeUInt8 = 3,
    VariantTypeInt16 = 4,
    VariantTypeUInt16 = 5,
    VariantTypeInt32 = 6,
    VariantTypeUInt32 = 7,
    VariantTypeInt64 = 8,
    VariantTypeUInt64 = 9,
    VariantTypeFloat32 = 10,
    VariantTypeFloat64 = 11,
    VariantTypeString = 12,
    VariantTypeDateTime = 13,
    VariantTypePath = 14,
    VariantTypeBlob = 15,
    VariantTypeProps = 16,
    VariantTypeUnknown = 17,
    VariantTypeHWND = 18,
    VariantTypeVector = 19
};

// The record. The value holds, by type: Bool a 32-bit integer (non-zero is
// true, kept as given); the numbers in their own width; String one reference
// to a library string; DateTime the 64-bit value; Path, Blob, Props and
// Unknown one reference to the object; HWND the handle; Vector one strong
// reference to an element array (an object block of `count` variants).
// Pointers take the whole 8-byte value in this 64-bit build, so a Vector's
// element count lives in the 4 bytes after the type, which no other type uses.
//
// As a client holder the record owns what its value holds: destruction
// releases it (Ko_DestroyVariant), copies share it (Ko_CopyVariant).
struct Variant {
    UINT type;
    UINT count;
    union Value {
        INT boolean;
        int8_t int8;
        uint8_t uint8;
        int16_t int16;
        uint16_t uint16;
        int32_t int32;
        uint32_t uint32;
        int64_t int64;
        uint64_t uint64;
        float float32;
        double float64;
        KoString* string;
        uint64_t dateTime;
        IPath* path;
        IBuffer* blob;
        IPropertySet* props;
        IUnknown* unknown;
        HWND hwnd;
        Variant* elements;
    } value;

    Variant() noexcept : type(VariantTypeEmpty), count(0), value{} { value.uint64 = 0; }
    // A String variant holding a copy of the text (null text: a null string).
    explicit Variant(const char* text) noexcept;
    // A Vector variant of copies of the elements, in order (Empty when that fails).
    Variant(std::initializer_list<Variant> elements) noexcept;
    Variant(const Variant& other) noexcept;
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    VariantType GetType() const noexcept { return static_cast<VariantType>(type); }

    // Typed readers: the value converted as Ko_ConvertVariant does; false
    // when it does not convert, leaving the target unchanged.
    bool TryGetBool(bool& out) const noexcept;
    bool TryGetInt32(int32_t& out) const noexcept;
    bool TryGetUInt32(uint32_t& out) const noexcept;
    bool TryGetString(std::string& out) const noexcept;
    bool TryGetFloat(float& out) const noexcept;
    // A Path variant's object, or a new path of a String variant's text; the
    // target is replaced only on success.
    bool TryGetPath(Path& out) const noexcept;
    // A Props variant, or an Unknown one whose object is a property set.
    bool TryGetPropertySet(PropertySet& out) const noexcept;  // in Ko/PropertySet.h
    PropertySet GetPropertySet() const noexcept;  // empty when there is none; in Ko/PropertySet.h
    // The text, or an empty text when the value has none.
    std::string GetString() const noexcept;
};
static_assert(sizeof(Variant) == 16, "the record is 16 bytes on both sides of the interface");
static_assert(offsetof(Variant, value) == 8 && alignof(Variant) == 8);

// A copy of an object that offers it, asked for the interface `iid`.
struct ICloneable : IUnknown {
    static constexpr GUID IID = {0x38849FF7, 0xDA00, 0x42B8, {0xAC, 0x76, 0x4A, 0xF5, 0x95, 0xC0, 0x88, 0x4E}};
    using BaseInterface = IUnknown;

    virtual HRESULT Clone(const GUID& iid, void** out) = 0;

protected:
    ~ICloneable() = default;
};

// A variant on the heap. The typed setters convert into the held type, which
// they never change; the typed getters convert out of it.
struct IVariant : IUnknown {
    static constexpr GUID IID = {0x787B9F65, 0x0F99, 0x4767, {0xA1, 0xD2, 0xC3, 0x0C, 0xD5, 0x28, 0x79, 0x31}};
    using BaseInterface = IUnknown;

    // The held record's 16 bytes as they are: a borrowed view, no reference.
    virtual HRESULT GetVariant(Variant* out) = 0;
    // Takes over the record's bytes and references; the previous value is
    // not released.
    virtual HRESULT SetVariant(const Variant* in) = 0;
    virtual UINT GetType() = 0;

    virtual HRESULT SetBool(BOOL value) = 0;
    virtual HRESULT SetInt8(int8_t value) = 0;
    virtual HRESULT SetUInt8(uint8_t value) = 0;
    virtual HRESULT SetInt16(int16_t value) = 0;
    virtual HRESULT SetUInt16(uint16_t value) = 0;
    virtual HRESULT SetInt32(int32_t value) = 0;
    virtual HRESULT SetUInt32(uint32_t value) = 0;
    virtual HRESULT SetInt64(int64_t value) = 0;
    virtual HRESULT SetUInt64(uint64_t value) = 0;
    virtual HRESULT SetFloat32(float value) = 0;
    virtual HRESULT SetFloat64(double value) = 0;
    virtual HRESULT SetString(KoString* value) = 0;
    virtual HRESULT SetDateTime(DateTime value) = 0;
    virtual HRESULT SetPath(IPath* value) = 0;
    virtual HRESULT SetBlob(IBuffer* value) = 0;
    virtual HRESULT SetProps(IPropertySet* value) = 0;
    virtual HRESULT SetUnknown(IUnknown* value) = 0;
    // Only an Empty or HWND object takes a handle (E_NOTIMPL otherwise).
    virtual HRESULT SetHWND(HWND value) = 0;

    // Vector objects only.
    virtual HRESULT ResizeVector(UINT count) = 0;
    virtual HRESULT SetAt(UINT index, const Variant* value) = 0;

    // Objects and strings come with one reference that the caller releases.
    virtual HRESULT GetBool(BOOL* out) = 0;
    virtual HRESULT GetInt8(int8_t* out) = 0;
    virtual HRESULT GetUInt8(uint8_t* out) = 0;
    virtual HRESULT GetInt16(int16_t* out) = 0;
    virtual HRESULT GetUInt16(uint16_t* out) = 0;
    virtual HRESULT GetInt32(int32_t* out) = 0;
    virtual HRESULT GetUInt32(uint32_t* out) = 0;
    virtual HRESULT GetInt64(int64_t* out) = 0;
    virtual HRESULT GetUInt64(uint64_t* out) = 0;
    virtual HRESULT GetFloat32(float* out) = 0;
    virtual HRESULT GetFloat64(double* out) = 0;
    virtual HRESULT GetString(KoString** out) = 0;
    virtual HRESULT GetDateTime(DateTime* out) = 0;
    virtual HRESULT GetPath(IPath** out) = 0;
    virtual HRESULT GetBlob(IBuffer** out) = 0;
    virtual HRESULT GetProps(IPropertySet** out) = 0;
    virtual HRESULT GetUnknown(IUnknown** out) = 0;
    virtual HRESULT GetHWND(HWND* out) = 0;

    virtual UINT GetCount() = 0;
    virtual HRESULT GetAt(UINT index, Variant* out) = 0;

protected:
    ~IVariant() = default;
};

}  // namespace Ko

// Every export that writes a variant treats it as holding nothing and
// overwrites it; release a variant with Ko_DestroyVariant before reusing it.
KO_API HRESULT Ko_InitVariant(Ko::Variant* variant, UINT type);
KO_API HRESULT Ko_InitVariantFromBool(Ko::Variant* variant, BOOL value);
KO_API HRESULT Ko_InitVariantFromInt8(Ko::Variant* variant, int8_t value);
KO_API HRESULT Ko_InitVariantFromUInt8(Ko::Variant* variant, uint8_t value);
KO_API HRESULT Ko_InitVariantFromInt16(Ko::Variant* variant, int16_t value);
KO_API HRESULT Ko_InitVariantFromUInt16(Ko::Variant* variant, uint16_t value);
KO_API HRESULT Ko_InitVariantFromInt32(Ko::Variant* variant, int32_t value);
KO_API HRESULT Ko_InitVariantFromUInt32(Ko::Variant* variant, uint32_t value);
KO_API HRESULT Ko_InitVariantFromInt64(Ko::Variant* variant, int64_t value);
KO_API HRESULT Ko_InitVariantFromUInt64(Ko::Variant* variant, uint64_t value);
KO_API HRESULT Ko_InitVariantFromFloat32(Ko::Variant* variant, float value);
KO_API HRESULT Ko_InitVariantFromFloat64(Ko::Variant* variant, double value);
KO_API HRESULT Ko_InitVariantFromDateTime(Ko::Variant* variant, Ko::DateTime value);
KO_API HRESULT Ko_InitVariantFromHWND(Ko::Variant* variant, HWND value);
// An owned string gains a reference; a reference header is copied.
KO_API HRESULT Ko_InitVariantFromString(Ko::Variant* variant, KoString* value);
// The object (may be null) gains a reference.
KO_API HRESULT Ko_InitVariantFromPath(Ko::Variant* variant, Ko::IPath* value);
KO_API HRESULT Ko_InitVariantFromBlob(Ko::Variant* variant, Ko::IBuffer* value);
KO_API HRESULT Ko_InitVariantFromProps(Ko::Variant* variant, Ko::IPropertySet* value);
KO_API HRESULT Ko_InitVariantFromUnknown(Ko::Variant* variant, IUnknown* value);
// A Vector of copies of the elements (null elements: all Empty).
KO_API HRESULT Ko_InitVariantFromVector(Ko::Variant* variant, const Ko::Variant* elements, UINT count);

// Exchanges the two records; no reference changes.
KO_API HRESULT Ko_SwapVariant(Ko::Variant* first, Ko::Variant* second);
// Shares the source's value (strings, objects and element arrays gain a reference).
KO_API HRESULT Ko_CopyVariant(Ko::Variant* destination, const Ko::Variant* source);
// A deep copy: nothing is shared.
KO_API HRESULT Ko_CloneVariant(Ko::Variant* destination, const Ko::Variant* source);
// 0 exact, 1 converted with loss or out of range, E_NOTIMPL for a pair that
// does not convert (destination untouched).
KO_API HRESULT Ko_ConvertVariant(Ko::Variant* destination, const Ko::Variant* source, UINT type);
// Releases the value and keeps the type with a zero value.
KO_API HRESULT Ko_ClearVariant(Ko::Variant* variant);
// Releases the value and makes the variant Empty (all 16 bytes zero).
KO_API HRESULT Ko_DestroyVariant(Ko::Variant* variant);
// Negative, zero or positive; a second value of another type is converted to
// the first one's type (a failed conversion orders first before second).
KO_API INT Ko_CompareVariant(const Ko::Variant* first, const Ko::Variant* second);
// The same; conversion receives 0, or the result of converting second.
KO_API INT Ko_CompareVariantEx(const Ko::Variant* first, const Ko::Variant* second, HRESULT* conversion);
// A new variant object of the type with a zero value.
KO_API HRESULT Ko_CreateVariant(UINT type, Ko::IVariant** out);

namespace Ko {

inline Variant::Variant(const char* text) noexcept : Variant()
{
    type = VariantTypeString;
    if (text)
        Ko_CreateString(text, static_cast<UINT>(std::char_traits<char>::length(text)), &value.string);
}

inline Variant::Variant(std::initializer_list<Variant> elements) noexcept : Variant()
{
    Ko_InitVariantFromVector(this, elements.begin(), static_cast<UINT>(elements.size()));
}

// A copy that fails leaves the new variant Empty.
inline Variant::Variant(const Variant& other) noexcept : Variant()
{
    Ko_CopyVariant(this, &other);
}

inline Variant::Variant(Variant&& other) noexcept : type(other.type), count(other.count), value(other.value)
{
    other.type = VariantTypeEmpty;
    other.count = 0;
    other.value.uint64 = 0;
}

inline Variant& Variant::operator=(const Variant& other) noexcept
{
    if (this != &other) {
        Variant copy(other);
        Ko_SwapVariant(this, &copy);
    }
    return *this;
}

inline Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        Ko_DestroyVariant(this);
        Ko_SwapVariant(this, &other);
    }
    return *this;
}

inline Variant::~Variant()
{
    Ko_DestroyVariant(this);
}

inline bool Variant::TryGetBool(bool& out) const noexcept
{
    Variant converted;
    if (FAILED(Ko_ConvertVariant(&converted, this, VariantTypeBool)))
        return false;
    out = converted.value.boolean != 0;
    return true;
}

inline bool Variant::TryGetInt32(int32_t& out) const noexcept
{
    Variant converted;
    if (FAILED(Ko_ConvertVariant(&converted, this, VariantTypeInt32)))
        return false;
    out = converted.value.int32;
    return true;
}

inline bool Variant::TryGetUInt32(uint32_t& out) const noexcept
{
    Variant converted;
    if (FAILED(Ko_ConvertVariant(&converted, this, VariantTypeUInt32)))
        return false;
    out = converted.value.uint32;
    return true;
}

inline bool Variant::TryGetString(std::string& out) const noexcept
{
    Variant converted;
    const HRESULT result = type == VariantTypeString ? Ko_CopyVariant(&converted, this)
                                                     : Ko_ConvertVariant(&converted, this, VariantTypeString);
    if (FAILED(result))
        return false;
    try {
        const KoString* text = converted.value.string;
        out.assign(text ? text->data : "", text ? text->length : 0);
    } catch (...) {
        return false;
    }
    return true;
}

inline bool Variant::TryGetFloat(float& out) const noexcept
{
    Variant converted;
    if (FAILED(Ko_ConvertVariant(&converted, this, VariantTypeFloat32)))
        return false;
    out = converted.value.float32;
    return true;
}

inline bool Variant::TryGetPath(Path& out) const noexcept
{
    if (type == VariantTypePath) {
        if (!value.path)
            return false;
        out = Path(value.path);
        return true;
    }
    if (type != VariantTypeString)
        return false;
    Path made;
    if (FAILED(Ko_CreatePath(value.string ? value.string->data : nullptr, made.ReleaseAndGetAddressOf())) || !made)
        return false;
    out = made;
    return true;
}

inline std::string Variant::GetString() const noexcept
{
    std::string text;
    TryGetString(text);
    return text;
}

// Holder of a cloneable object's interface.
class Cloneable : public Handle<ICloneable> {
public:
    using Handle<ICloneable>::Handle;

    // A copy asked for `iid`; E_POINTER recorded when the holder is empty.
    HRESULT Clone(const GUID& iid, void** out) const noexcept
    {
        if (!m_pointer)
            return Ko_SetError(E_POINTER, nullptr);
        return m_pointer->Clone(iid, out);
    }
};

}  // namespace Ko
