// Properties: a named value of a fixed variant type with named metadata
// ("Default", "UI-DisplayName", "IsSerializable", ...) and change sinks,
// advised through Ko::IEventSource.
#pragma once

#include <string>

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/String.h"
#include "Ko/Sync.h"
#include "Ko/Variant.h"

namespace Ko {

// Metadata names used across the library.
inline constexpr char MetadataDefault[] = "Default";
inline constexpr char MetadataDisplayName[] = "UI-DisplayName";
inline constexpr char MetadataDisplayOrder[] = "UI-DisplayOrder";
inline constexpr char MetadataIsSerializable[] = "IsSerializable";
inline constexpr char MetadataMayBeNull[] = "MayBeNull";
inline constexpr char MetadataOption[] = "UI-Option";
inline constexpr char MetadataFolderBrowserType[] = "UI-FolderBrowserType";
inline constexpr char MetadataFolderBrowserFilter[] = "UI-FolderBrowserFilter";
// Read by the property grid and the property dialog.
inline constexpr char MetadataMin[] = "Min";
inline constexpr char MetadataMax[] = "Max";
inline constexpr char MetadataFloatDigits[] = "UI-FloatDigits";
inline constexpr char MetadataDelta[] = "UI-Delta";
inline constexpr char MetadataPassword[] = "UI-Password";
inline constexpr char MetadataPropEdit[] = "UI-PropEdit";
inline constexpr char MetadataPropType[] = "UI-PropType";
inline constexpr char MetadataRecurse[] = "UI-Recurse";
inline constexpr char MetadataBinding[] = "UI-Binding";
inline constexpr char MetadataData[] = "UI-Data";

// Named values attached to a property or a set; names are case-sensitive and
// a null name counts as empty, which is refused (E_INVALIDARG).
struct IPropertyMetadata : IUnknown {
    static constexpr GUID IID = {0x31C64452, 0x50D9, 0x4A2A, {0x8D, 0x8D, 0xC8, 0x25, 0xA0, 0xCC, 0xC2, 0x52}};
    using BaseInterface = IUnknown;

    // A copy of the named value; 1 when there is none.
    virtual HRESULT GetMetadata(KoString* name, Variant* out) = 0;
    // The index-th entry in table order (not insertion order); 1 past the end.
    virtual HRESULT GetMetadataAt(UINT index, KoString** name, Variant* out) = 0;
    virtual HRESULT SetMetadata(KoString* name, const Variant* value) = 0;
    // 0 whether or not the name was there.
    virtual HRESULT RemoveMetadata(KoString* name) = 0;

protected:
    ~IPropertyMetadata() = default;
};

struct IProperty : IPropertyMetadata {
    static constexpr GUID IID = {0x0DFC6185, 0x2781, 0x48FB, {0x84, 0x76, 0xF3, 0x83, 0x9A, 0xA8, 0xE1, 0x74}};
    using BaseInterface = IPropertyMetadata;

    virtual HRESULT GetName(KoString** out) = 0;
    virtual UINT GetType() = 0;
    // 1 once a value has been set, else 0 (GetValue may still report a default).
    virtual HRESULT HasValue() = 0;
    // Converts the value to the property's type and keeps it when it differs;
    // every sink is told, changed or not. 0 unless the variant is missing.
    virtual HRESULT SetValue(const Variant* value) = 0;
    // The value, else a "Default" of the property's type, else Empty.
    virtual HRESULT GetValue(Variant* out) = 0;
    // Takes the other property's value (nested sets are copied into).
    virtual HRESULT CopyFrom(IProperty* other, UINT flags) = 0;
    // A copy with the value and the metadata, without the sinks.
    virtual HRESULT Clone(IProperty** out) = 0;

protected:
    ~IProperty() = default;
};

// The sink of a property's changes.
struct IPropertyChangedEvent : IUnknown {
    static constexpr GUID IID = {0x0FED7EB7, 0x2CA5, 0x43DC, {0x8E, 0xF5, 0x5D, 0xF2, 0x30, 0x08, 0x14, 0x6E}};
    using BaseInterface = IUnknown;

    virtual HRESULT OnPropertyChanged(IProperty* property) = 0;

protected:
    ~IPropertyChangedEvent() = default;
};

namespace detail {

// A reference header over the caller's NUL-terminated text, for one call.
struct TextArgument {
    KoString header{};
    KoString* string = nullptr;
    explicit TextArgument(const char* text) noexcept
    {
        if (text)
            Ko_CreateStringReference(text, static_cast<UINT>(std::char_traits<char>::length(text)), &header, &string);
    }
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;
    ~TextArgument() { Ko_FreeString(string); }  // frees only a copy, never the header
};

inline bool HeldOrRecord(const void* pointer) noexcept
{
    if (pointer)
        return true;
    Ko_SetError(E_POINTER, nullptr);
    return false;
}

}  // namespace detail

// Holder of a property.
class Property : public Handle<IProperty> {
public:
    using Handle<IProperty>::Handle;

    std::string GetName() const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return {};
        KoString* name = nullptr;
        if (FAILED(m_pointer->GetName(&name)))
            return {};
        std::string text;
        try {
            if (name)
                text.assign(name->data, name->length);
        } catch (...) {
            Ko_SetError(E_OUTOFMEMORY, nullptr);
        }
        Ko_FreeString(name);
        return text;
    }
    VariantType GetType() const noexcept
    {
        return detail::HeldOrRecord(m_pointer) ? static_cast<VariantType>(m_pointer->GetType()) : VariantTypeEmpty;
    }
    bool HasValue() const noexcept { return detail::HeldOrRecord(m_pointer) && m_pointer->HasValue() == 1; }
    // The reported value (a default when none is set); Empty on failure.
    Variant GetValue() const noexcept
    {
        Variant value;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetValue(&value);
        return value;
    }
    bool SetValue(const Variant& value) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetValue(&value));
    }
    bool SetMetadata(const char* name, const Variant& value) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument key(name);
        return SUCCEEDED(m_pointer->SetMetadata(key.string, &value));
    }
    // The "UI-DisplayName" metadata.
    bool SetDisplayName(const char* text) const noexcept { return SetMetadata(MetadataDisplayName, Variant(text)); }
    // "Default": the value reported while the property has none.
    bool SetDefault(const Variant& value) const noexcept { return SetMetadata(MetadataDefault, value); }
    // "MayBeNull" and "IsSerializable" are Bool values.
    bool SetMayBeNull(bool mayBeNull) const noexcept { return SetMetadata(MetadataMayBeNull, Flag(mayBeNull)); }
    bool SetIsSerializable(bool serializable) const noexcept
    {
        return SetMetadata(MetadataIsSerializable, Flag(serializable));
    }
    // "UI-FolderBrowserType": the browse kind, in the integer type the caller chose.
    bool SetFolderBrowserType(const Variant& kind) const noexcept
    {
        return SetMetadata(MetadataFolderBrowserType, kind);
    }
    // "UI-FolderBrowserFilter": display names and patterns separated by backslashes.
    bool SetFolderBrowserFilter(const char* filter) const noexcept
    {
        return SetMetadata(MetadataFolderBrowserFilter, Variant(filter));
    }
    // "UI-Option": the choices, usually a Vector variant.
    bool SetOption(const Variant& options) const noexcept { return SetMetadata(MetadataOption, options); }

private:
    static Variant Flag(bool on) noexcept
    {
        Variant value;
        Ko_InitVariantFromBool(&value, on ? TRUE : FALSE);
        return value;
    }
};

}  // namespace Ko
