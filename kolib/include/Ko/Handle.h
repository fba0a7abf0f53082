// Ko::Handle<T>: the owning holder of one interface pointer. A non-null
// pointer carries exactly one strong reference owned by the handle.
#pragma once

#include <cstddef>

#include "Ko/Unknown.h"

namespace Ko {

template <class T>
class Handle {
public:
    Handle() noexcept = default;
    Handle(std::nullptr_t) noexcept {}
    Handle(T* pointer) noexcept : m_pointer(pointer)
    {
        if (m_pointer)
            m_pointer->AddRef();
    }
    Handle(const Handle& other) noexcept : Handle(other.m_pointer) {}
    Handle(Handle&& other) noexcept : m_pointer(other.m_pointer) { other.m_pointer = nullptr; }
    virtual ~Handle()
    {
        if (m_pointer)
            m_pointer->Release();
    }

    Handle& operator=(const Handle& other) noexcept
    {
        Assign(other.m_pointer);
        return *this;
    }
    Handle& operator=(T* pointer) noexcept
    {
        Assign(pointer);
        return *this;
    }
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            T* old = m_pointer;
            m_pointer = other.m_pointer;
            other.m_pointer = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    bool operator!() const noexcept { return m_pointer == nullptr; }
    bool operator==(const T* pointer) const noexcept { return m_pointer == pointer; }
    bool operator!=(const T* pointer) const noexcept { return m_pointer != pointer; }
    bool operator==(const Handle& other) const noexcept { return m_pointer == other.m_pointer; }
    bool operator!=(const Handle& other) const noexcept { return m_pointer != other.m_pointer; }

    T* Get() const noexcept { return m_pointer; }
    T* operator->() const noexcept { return m_pointer; }

    // Releases what is held and hands out the empty pointer slot as the out
    // argument of an export or interface operation; a call that fails without
    // writing it leaves the handle empty.
    T** ReleaseAndGetAddressOf() noexcept
    {
        T* old = m_pointer;
        m_pointer = nullptr;
        if (old)
            old->Release();
        return &m_pointer;
    }

private:
    void Assign(T* pointer) noexcept
    {
        if (pointer == m_pointer)
            return;
        if (pointer)
            pointer->AddRef();
        T* old = m_pointer;
        m_pointer = pointer;
        if (old)
            old->Release();
    }

protected:
    T* m_pointer = nullptr;
};

// The held pointer seen as IUnknown, for AddRef/Release through it.
template <class T>
IUnknown* AsUnknown(const Handle<T>& handle) noexcept
{
    return static_cast<IUnknown*>(handle.Get());
}

}  // namespace Ko
