// Vu::Json::Value: one node of a JSON tree. Containers hold counted
// references to their elements and member values, so subtrees may be shared
// between trees; a slot may hold no value.
#pragma once

#include <string>
#include <vector>

#include "Ko/Json.h"
#include "Ko/Variant.h"
#include "kocore/object.h"

namespace Vu::Json {

// Containers nested deeper than this are refused by the parser, the writer
// and deep copies, so that no input can exhaust the stack (a value that
// contains itself is caught the same way).
inline constexpr size_t kMaxDepth = 512;

class Value final : public Ko::Object<Value, Ko::Json::IValue, Ko::ICloneable> {
public:
    struct Member {
        std::string key;
        Ko::Handle<Ko::Json::IValue> value;
    };

    // A new value of a type 0 to 5, or null (E_OUTOFMEMORY recorded).
    static Value* Create(Ko::Json::ValueType type) noexcept;

    UINT GetType() override { return m_type; }
    HRESULT GetBool(BOOL* out) override;
    HRESULT GetNumber(double* out) override;
    HRESULT GetString(KoString** out) override;
    UINT GetCount() override;
    HRESULT GetAt(UINT index, Ko::Json::IValue** out) override;
    HRESULT GetMemberAt(UINT index, KoString** name, Ko::Json::IValue** out) override;
    HRESULT Find(KoString* name, Ko::Json::IValue** out) override;
    HRESULT Contains(KoString* name) override;
    HRESULT SetBool(BOOL value) override;
    HRESULT SetNumber(double value) override;
    HRESULT SetString(KoString* value) override;
    HRESULT Resize(UINT count) override;
    HRESULT SetAt(UINT index, Ko::Json::IValue* value) override;
    HRESULT SetMember(KoString* name, Ko::Json::IValue* value) override;
    HRESULT RemoveAt(UINT index, Ko::Json::IValue** removed) override;
    HRESULT RemoveMember(KoString* name, Ko::Json::IValue** removed) override;
    HRESULT Clear() override;
    HRESULT Clone(Ko::Json::IValue** out) override;

    HRESULT Clone(const GUID& iid, void** out) override;

    // Library-internal access for the parser.
    void Assign(bool value) noexcept { m_bool = value; }
    void Assign(double value) noexcept { m_number = value; }
    std::string& Text() noexcept { return m_string; }
    std::vector<Ko::Handle<Ko::Json::IValue>>& Elements() noexcept { return m_elements; }
    std::vector<Member>& Members() noexcept { return m_members; }

private:
    explicit Value(Ko::Json::ValueType type) noexcept : m_type(type) {}
    bool IsContainer() const noexcept
    {
        return m_type == Ko::Json::ValueTypeArray || m_type == Ko::Json::ValueTypeObject;
    }
    Member* FindMember(std::string_view name) noexcept;
    // Refuses an operation that does not fit the type (E_NOINTERFACE recorded).
    bool Is(Ko::Json::ValueType type) const noexcept;
    bool IsContainerOrRecord() const noexcept;

    Ko::Json::ValueType m_type;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    std::vector<Ko::Handle<Ko::Json::IValue>> m_elements;
    std::vector<Member> m_members;
};

}  // namespace Vu::Json
