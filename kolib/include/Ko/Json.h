// JSON values: trees of reference-counted values behind Ko::Json::IValue, the
// parser and writer exports, and the Ko::Json::Value holder.
#pragma once

#include <string>
#include <utility>

#include "Ko/Buffer.h"
#include "Ko/ClientString.h"
#include "Ko/Collection.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Property.h"
#include "Ko/String.h"

namespace Ko::Json {

enum ValueType : UINT {
    ValueTypeNull = 0,
    ValueTypeBool = 1,
    ValueTypeNumber = 2,
    ValueTypeString = 3,
    ValueTypeArray = 4,
    ValueTypeObject = 5,
};

// Operations that do not fit the value's type record E_NOINTERFACE; indexes
// at or beyond the count record E_BOUNDS. A null name counts as empty.
// Element and member slots may hold no value (after Resize, or SetAt beyond
// the end); reading such a slot gives a null value and 1.
struct IValue : IUnknown {
    static constexpr GUID IID = {0x1CDCD220, 0x1DCA, 0x42E0, {0x8E, 0xE2, 0xD3, 0xF5, 0x58, 0xDA, 0xA9, 0x2C}};
    using BaseInterface = IUnknown;

    virtual UINT GetType() = 0;
    virtual HRESULT GetBool(BOOL* out) = 0;
    virtual HRESULT GetNumber(double* out) = 0;
    // A new library string with a copy of the bytes.
    virtual HRESULT GetString(KoString** out) = 0;
    // 0 for Null, 1 for Bool, Number and String, elements or members otherwise.
    virtual UINT GetCount() = 0;
    // An array's element or an object member's value.
    virtual HRESULT GetAt(UINT index, IValue** out) = 0;
    virtual HRESULT GetMemberAt(UINT index, KoString** name, IValue** out) = 0;
    // The first member of that name; 1 (recorded) when there is none.
    virtual HRESULT Find(KoString* name, IValue** out) = 0;
    // 0 when a member of that name exists, 1 when not.
    virtual HRESULT Contains(KoString* name) = 0;
    virtual HRESULT SetBool(BOOL value) = 0;
    virtual HRESULT SetNumber(double value) = 0;
    // A null string sets the empty string.
    virtual HRESULT SetString(KoString* value) = 0;
    // Drops items beyond the count or adds empty slots (members with an empty key).
    virtual HRESULT Resize(UINT count) = 0;
    // An array grows to index + 1 slots when needed; an object's index must exist.
    virtual HRESULT SetAt(UINT index, IValue* value) = 0;
    // Replaces the first member of that name or appends one.
    virtual HRESULT SetMember(KoString* name, IValue* value) = 0;
    virtual HRESULT RemoveAt(UINT index, IValue** removed) = 0;
    // A missing name gives 0 and removes nothing.
    virtual HRESULT RemoveMember(KoString* name, IValue** removed) = 0;
    virtual HRESULT Clear() = 0;
    // A deep copy.
    virtual HRESULT Clone(IValue** out) = 0;

protected:
    ~IValue() = default;
};

}  // namespace Ko::Json

// A new value of the type (0 to 5; others E_INVALIDARG) holding false, 0, the
// empty string or no items.
KO_API HRESULT Ko_CreateJsonValue(UINT type, Ko::Json::IValue** out);

// Parses the first complete value of the text (null: empty text). 0 with a
// null value when the text holds none; a scalar at the top comes back inside
// a one-element array. Parse errors are recorded in the "json" category
// (1 "Parse error", 2 "Invalid token") and give E_FAIL.
KO_API HRESULT Ko_ReadJsonValue(KoString* text, Ko::Json::IValue** out);

// The value as text, indented with tabs when `indent` is not 0; the buffer
// holds exactly the bytes written, no NUL.
KO_API HRESULT Ko_WriteJsonValue(Ko::Json::IValue* value, BOOL indent, Ko::IBuffer** out);

namespace Ko::Json {

// Holder of a JSON value, indexed over its elements or members' values.
class Value : public Handle<IValue>, public RandomAccessCollection<Value, Value> {
public:
    using Handle<IValue>::Handle;
    Value() noexcept = default;
    explicit Value(ValueType type) noexcept { Ko_CreateJsonValue(type, ReleaseAndGetAddressOf()); }

    // The first value of the text; empty on a parse error or when there is none.
    static Value Parse(const char* text, UINT length) noexcept
    {
        Value value;
        KoString header{};
        KoString* string = nullptr;
        if (text && FAILED(Ko_CreateStringReference(text, length, &header, &string)))
            return value;
        Ko_ReadJsonValue(string, value.ReleaseAndGetAddressOf());
        Ko_FreeString(string);
        return value;
    }
    static Value Parse(const std::string& text) noexcept
    {
        return Parse(text.c_str(), static_cast<UINT>(text.size()));
    }
    // The text of the value (empty buffer holder on failure).
    Buffer Write(bool indent = false) const noexcept
    {
        Buffer text;
        if (detail::HeldOrRecord(m_pointer))
            Ko_WriteJsonValue(m_pointer, indent ? TRUE : FALSE, text.ReleaseAndGetAddressOf());
        return text;
    }
    std::string ToText(bool indent = false) const noexcept
    {
        const Buffer text = Write(indent);
        std::string result;
        if (!text)
            return result;
        try {
            result.assign(reinterpret_cast<const char*>(text.GetData()), text.GetSize());
        } catch (...) {
            Ko_SetError(E_OUTOFMEMORY, nullptr);
        }
        return result;
    }

    // Null for an empty holder (E_POINTER recorded).
    ValueType GetType() const noexcept
    {
        return detail::HeldOrRecord(m_pointer) ? static_cast<ValueType>(m_pointer->GetType()) : ValueTypeNull;
    }
    UINT GetCount() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    Value GetAt(UINT index) const noexcept
    {
        Value item;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetAt(index, item.ReleaseAndGetAddressOf());
        return item;
    }
    // The member at index: its value, and its key into name.
    Value GetMemberAt(UINT index, String& name) const noexcept
    {
        Value item;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetMemberAt(index, name.ReleaseAndGetAddressOf(), item.ReleaseAndGetAddressOf());
        return item;
    }
    // The first member of that name; empty when there is none.
    Value Find(const char* name) const noexcept
    {
        Value item;
        if (detail::HeldOrRecord(m_pointer)) {
            detail::TextArgument key(name);
            m_pointer->Find(key.string, item.ReleaseAndGetAddressOf());
        }
        return item;
    }
    bool Contains(const char* name) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument key(name);
        return m_pointer->Contains(key.string) == S_OK;
    }
    bool TryGetBool(bool& out) const noexcept
    {
        BOOL value = FALSE;
        if (!detail::HeldOrRecord(m_pointer) || FAILED(m_pointer->GetBool(&value)))
            return false;
        out = value != FALSE;
        return true;
    }
    bool TryGetNumber(double& out) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->GetNumber(&out));
    }
    // The string's text; null for another type.
    String GetString() const noexcept
    {
        String text;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetString(text.ReleaseAndGetAddressOf());
        return text;
    }
    bool SetBool(bool value) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetBool(value ? TRUE : FALSE));
    }
    bool SetNumber(double value) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetNumber(value));
    }
    bool SetString(const char* text) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument value(text);
        return SUCCEEDED(m_pointer->SetString(value.string));
    }
    bool SetAt(UINT index, const Value& item) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetAt(index, item.Get()));
    }
    // Appends an element to an array.
    bool Append(const Value& item) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->SetAt(m_pointer->GetCount(), item.Get()));
    }
    bool SetMember(const char* name, const Value& item) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument key(name);
        return SUCCEEDED(m_pointer->SetMember(key.string, item.Get()));
    }
    bool RemoveAt(UINT index) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->RemoveAt(index, nullptr));
    }
    bool RemoveMember(const char* name) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument key(name);
        return SUCCEEDED(m_pointer->RemoveMember(key.string, nullptr));
    }
    bool Clear() const noexcept { return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Clear()); }
    Value Clone() const noexcept
    {
        Value copy;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Clone(copy.ReleaseAndGetAddressOf());
        return copy;
    }
};

}  // namespace Ko::Json
