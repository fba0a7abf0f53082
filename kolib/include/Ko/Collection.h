// Ko::RandomAccessCollection: indexed access to the items of a holder through
// its interface's count and item-at-index operations, with a forward
// iterator so that holders work in range-for loops.
#pragma once

#include <cstddef>

#include "Ko/Export.h"

namespace Ko {

// Derived provides `UINT GetCount() const` and `Item GetAt(UINT) const`.
template <class Derived, class Item>
class RandomAccessCollection {
public:
    class Iterator {
    public:
        Iterator(const Derived* owner, UINT index) noexcept : m_owner(owner), m_index(index) {}
        Item operator*() const noexcept { return m_owner->GetAt(m_index); }
        Iterator& operator++() noexcept
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const noexcept { return m_index != other.m_index; }

    private:
        const Derived* m_owner;
        UINT m_index;
    };

    Item operator[](UINT index) const noexcept { return Self().GetAt(index); }
    Iterator begin() const noexcept { return Iterator(&Self(), 0); }
    Iterator end() const noexcept { return Iterator(&Self(), Self().GetCount()); }

private:
    const Derived& Self() const noexcept { return static_cast<const Derived&>(*this); }
};

}  // namespace Ko
