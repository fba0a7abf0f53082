// MFC collection value types (CArray family and CMap) over the standard library.
#pragma once

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "platform/win_types.h"

// Opaque iteration cursor of the MFC collections; nullptr ends an iteration.
struct __POSITION {};
using POSITION = __POSITION*;

// Wraps std::vector and std::unordered_map in the MFC collection calls. CArray keeps its elements
// in one vector, so pointers and iterators into it may stop being valid when its size changes;
// access by index is checked and throws std::out_of_range, while SetAtGrow and InsertAt pad gaps
// with value-initialised elements. CMap walks a snapshot of its keys, begun by GetStartPosition
// and advanced by GetNextAssoc until the position is null. A position is a disguised index and
// must not be dereferenced.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // Grow-by is a storage hint in MFC; reserve() keeps its effect.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        // SetSize(10, 5) reserves room for 15 elements and then holds 10; a negative size counts
        // as 0.
        if (growBy > 0)
            m_items.reserve(static_cast<size_t>(std::max<INT_PTR>(newSize, 0) + growBy));
        m_items.resize(static_cast<size_t>(std::max<INT_PTR>(newSize, 0)));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    // A negative index turns into a huge size_t and so throws like one past the end.
    const TYPE& GetAt(INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }
    TYPE& GetAt(INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_items.at(static_cast<size_t>(index)) = element; }
    TYPE& ElementAt(INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
    const TYPE& ElementAt(INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }

    void SetAtGrow(INT_PTR index, ARG_TYPE element)
    {
        // Setting index 5 in an array of 2 makes it 6 long, with elements 2 to 4
        // value-initialised.
        if (index >= GetSize())
            m_items.resize(static_cast<size_t>(index) + 1);
        m_items.at(static_cast<size_t>(index)) = element;
    }
    INT_PTR Add(ARG_TYPE element)
    {
        m_items.push_back(element);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& source)
    {
        const INT_PTR first = GetSize();
        m_items.insert(m_items.end(), source.m_items.begin(), source.m_items.end());
        return first;
    }
    void Copy(const CArray& source) { m_items = source.m_items; }
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1)
    {
        // An index past the end pads first: with 2 elements, inserting one at 4 gives 5. The index
        // must not be negative, as the iterator arithmetic below does not check it.
        if (index >= GetSize())
            m_items.resize(static_cast<size_t>(index));
        m_items.insert(m_items.begin() + index, static_cast<size_t>(count), element);
    }
    void InsertAt(INT_PTR start, const CArray* other)
    {
        if (!other)
            return;
        if (start >= GetSize())
            m_items.resize(static_cast<size_t>(start));
        m_items.insert(m_items.begin() + start, other->m_items.begin(), other->m_items.end());
    }
    // A start outside the array or a count below 1 does nothing, and the count is cut at the end:
    // with 5 elements, RemoveAt(3, 10) removes the last two.
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count <= 0 || index >= GetSize())
            return;
        const INT_PTR end = std::min<INT_PTR>(GetSize(), index + count);
        m_items.erase(m_items.begin() + index, m_items.begin() + end);
    }

    TYPE& operator[](INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
    const TYPE& operator[](INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }

    // Standard iteration, so range-for works on every MFC array.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    std::vector<TYPE>& items() { return m_items; }
    const std::vector<TYPE>& items() const { return m_items; }

private:
    std::vector<TYPE> m_items;
};

// The base stores CString but takes const char*, so the added overloads pass on the character
// pointer. The using line keeps the base Add visible beside them.
class CStringArray : public CArray<CString, const char*> {
public:
    using CArray::Add;
    INT_PTR Add(const CString& text) { return CArray::Add(text.GetString()); }
    INT_PTR Add(const std::string& text) { return CArray::Add(text.c_str()); }
};

using CPtrArray = CArray<void*, void*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;

// Keyed map with MFC's interface. Iteration order is unspecified, as in MFC.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    CMap() = default;
    CMap(const CMap& other) : m_items(other.m_items) {}
    CMap& operator=(const CMap& other)
    {
        m_items = other.m_items;
        m_cursors.clear();
        return *this;
    }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_items.empty(); }

    // Leaves value untouched when the key is absent.
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        const auto it = m_items.find(KEY(key));
        if (it == m_items.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    // The pointer stays valid while its key remains in the map, even when other keys are added.
    const VALUE* PLookup(ARG_KEY key) const
    {
        const auto it = m_items.find(KEY(key));
        return it == m_items.end() ? nullptr : &it->second;
    }
    // A missing key is added with a value-initialised value, so use Lookup to test for presence.
    VALUE& operator[](ARG_KEY key) { return m_items[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_items[KEY(key)] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_items.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_items.clear(); }
    void InitHashTable(UINT size, BOOL = TRUE) { m_items.reserve(size); }

    // POSITION iteration: the cursor is an index into a snapshot of the keys
    // taken at GetStartPosition, so removing the current key is allowed.
    POSITION GetStartPosition() const
    {
        // There is one snapshot per map, so a new start replaces the one an earlier walk was
        // using.
        m_cursors.clear();
        m_cursors.reserve(m_items.size());
        for (const auto& kv : m_items)
            m_cursors.push_back(kv.first);
        return m_cursors.empty() ? nullptr : ToPosition(0);
    }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        size_t index = FromPosition(pos);
        // Keys removed since the start are skipped, and new keys added since are not visited. If
        // no key is left, key and value stay as they were and the position becomes null.
        while (index < m_cursors.size()) {
            const auto it = m_items.find(m_cursors[index]);
            ++index;
            if (it != m_items.end()) {
                key = it->first;
                value = it->second;
                break;
            }
        }
        pos = index < m_cursors.size() ? ToPosition(index) : nullptr;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // The index is shifted by one so that index 0 does not look like the null end mark; a null
    // position turns back into the largest size_t, which ends the walk at once.
    static POSITION ToPosition(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
    static size_t FromPosition(POSITION pos) { return reinterpret_cast<size_t>(pos) - 1; }

    std::unordered_map<KEY, VALUE> m_items;
    // Mutable because the const GetStartPosition refills it.
    mutable std::vector<KEY> m_cursors;
};

using CMapStringToPtr = CMap<CString, const char*, void*, void*>;
using CMapStringToString = CMap<CString, const char*, CString, const char*>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
