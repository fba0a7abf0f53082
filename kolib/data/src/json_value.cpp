// Vu::Json::Value: the typed operations of a JSON node.
#include "json_value.h"

#include <algorithm>

#include "kocore/cloneable.h"
#include "kocore/strings.h"

namespace Vu::Json {
namespace {

// Nesting of the copy in progress on this thread; children that are not our
// own objects are copied through their interface, so the depth cannot be
// passed down as an argument.
thread_local size_t t_cloneDepth = 0;

// Counts one level for as long as it lives, so the depth is restored on early returns and
// exceptions too. Copying is forbidden because a copy would take the level off twice.
struct DepthGuard {
    DepthGuard() noexcept { ++t_cloneDepth; }
    ~DepthGuard() { --t_cloneDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Passes a slot's content out with a reference for the caller. For an empty slot the output is set
// to null before S_FALSE is returned, so callers can rely on it in both cases.
HRESULT HandOut(Ko::Json::IValue* value, Ko::Json::IValue** out) noexcept
{
    *out = value;
    if (!value)
        return S_FALSE;  // an empty slot
    value->AddRef();
    return S_OK;
}

}  // namespace

Value* Value::Create(Ko::Json::ValueType type) noexcept
{
    return new Value(type);
}

// On a mismatch the error is recorded here, so callers simply return E_NOINTERFACE without
// recording it again.
bool Value::Is(Ko::Json::ValueType type) const noexcept
{
    if (m_type == type)
        return true;
    SetError(E_NOINTERFACE);
    return false;
}

// Lets arrays and objects through and records the error for all other types, in the same way as
// Is.
bool Value::IsContainerOrRecord() const noexcept
{
    if (IsContainer())
        return true;
    SetError(E_NOINTERFACE);
    return false;
}

// A linear search by exact bytes that returns the first match, so a later member with the same key
// stays hidden. The pointer is good only until m_members next changes size.
Value::Member* Value::FindMember(std::string_view name) noexcept
{
    for (Member& member : m_members)
        if (member.key == name)
            return &member;
    return nullptr;
}

HRESULT Value::GetBool(BOOL* out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!Is(Ko::Json::ValueTypeBool))
        return E_NOINTERFACE;
    *out = m_bool ? TRUE : FALSE;
    return S_OK;
}

HRESULT Value::GetNumber(double* out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!Is(Ko::Json::ValueTypeNumber))
        return E_NOINTERFACE;
    *out = m_number;
    return S_OK;
}

HRESULT Value::GetString(KoString** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!Is(Ko::Json::ValueTypeString))
        return E_NOINTERFACE;
    return Ko_CreateString(m_string.data(), static_cast<UINT>(m_string.size()), out);
}

// Null counts as 0 and the other scalars as 1, so the result is a valid index bound only for
// containers. GetAt and RemoveAt check the type before they use it.
UINT Value::GetCount()
{
    switch (m_type) {
    case Ko::Json::ValueTypeNull:
        return 0;
    case Ko::Json::ValueTypeArray:
        return static_cast<UINT>(m_elements.size());
    case Ko::Json::ValueTypeObject:
        return static_cast<UINT>(m_members.size());
    default:
        return 1;
    }
}

HRESULT Value::GetAt(UINT index, Ko::Json::IValue** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!IsContainerOrRecord())
        return E_NOINTERFACE;
    if (index >= GetCount())
        return SetError(E_BOUNDS);
    return HandOut(m_type == Ko::Json::ValueTypeArray ? m_elements[index].Get() : m_members[index].value.Get(), out);
}

HRESULT Value::GetMemberAt(UINT index, KoString** name, Ko::Json::IValue** out)
{
    if (!name || !out)
        return SetError(E_INVALIDARG);
    if (!Is(Ko::Json::ValueTypeObject))
        return E_NOINTERFACE;
    if (index >= m_members.size())
        return SetError(E_BOUNDS);
    const Member& member = m_members[index];
    KoString* key = nullptr;
    // The key string is made before either output is written, so a failure leaves both as they
    // were.
    const HRESULT made = Ko_CreateString(member.key.data(), static_cast<UINT>(member.key.size()), &key);
    if (FAILED(made))
        return made;
    *name = key;
    // A member with an empty slot returns S_FALSE, yet its name has been handed out and belongs to
    // the caller.
    return HandOut(member.value.Get(), out);
}

HRESULT Value::Find(KoString* name, Ko::Json::IValue** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (!Is(Ko::Json::ValueTypeObject))
        return E_NOINTERFACE;
    // The name's text up to its NUL.
    const Member* member = FindMember(name ? std::string_view(name->data) : std::string_view());
    if (!member)
        return SetError(S_FALSE);
    return HandOut(member->value.Get(), out);
}

HRESULT Value::Contains(KoString* name)
{
    if (!Is(Ko::Json::ValueTypeObject))
        return E_NOINTERFACE;
    // A null name means the empty key. A member whose slot is empty still counts as present, and a
    // missing one is an ordinary answer for which no error is recorded.
    return FindMember(name ? std::string_view(name->data) : std::string_view()) ? S_OK : S_FALSE;
}

HRESULT Value::SetBool(BOOL value)
{
    if (!Is(Ko::Json::ValueTypeBool))
        return E_NOINTERFACE;
    // BOOL is an integer type, so any nonzero input, such as 2, is stored as true and read back as
    // TRUE.
    m_bool = value != FALSE;
    return S_OK;
}

HRESULT Value::SetNumber(double value)
{
    if (!Is(Ko::Json::ValueTypeNumber))
        return E_NOINTERFACE;
    m_number = value;
    return S_OK;
}

HRESULT Value::SetString(KoString* value)
{
    if (!Is(Ko::Json::ValueTypeString))
        return E_NOINTERFACE;
    return Guarded([&] {
        m_string.assign(StringView(value));
        return S_OK;
    });
}

// Growing adds empty slots at the end, which for an object are members with an empty key and no
// value; shrinking drops items from the end. Growing from 2 to 5, for example, leaves the first
// two items in place and adds three empty ones.
HRESULT Value::Resize(UINT count)
{
    if (!IsContainerOrRecord())
        return E_NOINTERFACE;
    return Guarded([&] {
        if (m_type == Ko::Json::ValueTypeArray)
            m_elements.resize(count);
        else
            m_members.resize(count);
        return S_OK;
    });
}

HRESULT Value::SetAt(UINT index, Ko::Json::IValue* value)
{
    if (!IsContainerOrRecord())
        return E_NOINTERFACE;
    // An object cannot grow by index, because a new member would have no key, so an index past the
    // end is an error here while an array extends itself.
    if (m_type == Ko::Json::ValueTypeObject) {
        if (index >= m_members.size())
            return SetError(E_BOUNDS);
        m_members[index].value = value;
        return S_OK;
    }
    return Guarded([&] {
        // Writing index 5 of a two-element array makes it six long, with slots 2 to 4 empty. The
        // index is widened before 1 is added, so where size_t has 64 bits the largest UINT does
        // not wrap to 0.
        if (index >= m_elements.size())
            m_elements.resize(static_cast<size_t>(index) + 1);
        m_elements[index] = value;
        return S_OK;
    });
}

// Replacing a value keeps the member's place in the order, while a new key goes to the end. With
// duplicate keys only the first is changed.
HRESULT Value::SetMember(KoString* name, Ko::Json::IValue* value)
{
    if (!Is(Ko::Json::ValueTypeObject))
        return E_NOINTERFACE;
    return Guarded([&] {
        const std::string_view key = StringView(name);
        if (Member* member = FindMember(key))
            member->value = value;
        else
            m_members.push_back(Member{std::string(key), Ko::Handle<Ko::Json::IValue>(value)});
        return S_OK;
    });
}

HRESULT Value::RemoveAt(UINT index, Ko::Json::IValue** removed)
{
    if (!IsContainerOrRecord())
        return E_NOINTERFACE;
    if (index >= GetCount())
        return SetError(E_BOUNDS);
    // Keeps the item alive past the erase, so that its release comes at the end of the call, when
    // the vector is consistent again.
    Ko::Handle<Ko::Json::IValue> taken;
    if (m_type == Ko::Json::ValueTypeArray) {
        taken = std::move(m_elements[index]);
        m_elements.erase(m_elements.begin() + index);
    } else {
        taken = std::move(m_members[index].value);
        m_members.erase(m_members.begin() + index);
    }
    // The result of HandOut is dropped on purpose of the contract: removing an empty slot gives a
    // null output and still S_OK.
    if (removed)
        HandOut(taken.Get(), removed);
    return S_OK;
}

// Removes the first member with this key and closes the gap, keeping the order of the rest. A name
// that is not found counts as success.
HRESULT Value::RemoveMember(KoString* name, Ko::Json::IValue** removed)
{
    if (!Is(Ko::Json::ValueTypeObject))
        return E_NOINTERFACE;
    const std::string_view key = StringView(name);
    const auto found = std::find_if(m_members.begin(), m_members.end(), [&](const Member& m) { return m.key == key; });
    if (found == m_members.end())
        return S_OK;
    Ko::Handle<Ko::Json::IValue> taken = std::move(found->value);
    m_members.erase(found);
    if (removed)
        HandOut(taken.Get(), removed);
    return S_OK;
}

HRESULT Value::Clear()
{
    if (!IsContainerOrRecord())
        return E_NOINTERFACE;
    // Moved out first: releasing an item may reach back into this value.
    std::vector<Ko::Handle<Ko::Json::IValue>> elements = std::move(m_elements);
    std::vector<Member> members = std::move(m_members);
    // A moved-from vector is only guaranteed to be valid, so clear makes sure it is empty. The old
    // items are released when the two locals go out of scope, after both members are already
    // empty.
    m_elements.clear();
    m_members.clear();
    return S_OK;
}

// Makes a deep copy in which nothing is shared with the source. A child that sits in two slots is
// cloned once for each, so it becomes two separate objects.
HRESULT Value::Clone(Ko::Json::IValue** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    // The guard counts this call before the test, so levels 1 to 512 pass and the next one fails.
    // The failure travels up through each caller, and the handles free the partial copies.
    const DepthGuard depth;
    if (t_cloneDepth > kMaxDepth)
        return SetError(E_FAIL);
    return Guarded([&]() -> HRESULT {
        Ko::Handle<Value> copy;
        *copy.ReleaseAndGetAddressOf() = Create(m_type);
        if (!copy)
            return SetError(E_FAIL);
        // The scalar fields are copied whatever the type, since those that do not belong to it
        // merely hold their defaults.
        copy->m_bool = m_bool;
        copy->m_number = m_number;
        copy->m_string = m_string;
        const auto copyOf = [](Ko::Json::IValue* item, Ko::Handle<Ko::Json::IValue>& target) -> HRESULT {
            if (!item)
                return S_OK;  // an empty slot stays empty
            // The virtual call lets other implementations of the interface copy themselves; for
            // our own nodes it comes back to this method one level deeper.
            return item->Clone(target.ReleaseAndGetAddressOf());
        };
        // Slots are created first so that each child's clone can be stored directly in its final
        // place.
        copy->m_elements.resize(m_elements.size());
        for (size_t i = 0; i < m_elements.size(); ++i)
            if (FAILED(copyOf(m_elements[i].Get(), copy->m_elements[i])))
                return SetError(E_FAIL);
        copy->m_members.resize(m_members.size());
        for (size_t i = 0; i < m_members.size(); ++i) {
            copy->m_members[i].key = m_members[i].key;
            if (FAILED(copyOf(m_members[i].value.Get(), copy->m_members[i].value)))
                return SetError(E_FAIL);
        }
        // The local handle releases its reference when the lambda ends, so the caller needs one of
        // its own.
        copy->AddRef();
        *out = copy.Get();
        return S_OK;
    });
}

HRESULT Value::Clone(const GUID& iid, void** out)
{
    return CloneAsInterface<Ko::Json::IValue>(*this, iid, out);
}

}  // namespace Vu::Json
