// A fragment of pixel data: bytes of its own, or bytes inside a mapped file
// that it keeps alive. Reading a file refers to its large values instead of
// copying them; the first change makes the bytes the fragment's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "kodicom/mapped_source.h"

namespace ko::dicom {

class fragment {
public:
    fragment() = default;
    fragment(std::initializer_list<uint8_t> bytes) : m_own(bytes) {}
    explicit fragment(std::vector<uint8_t> bytes) noexcept : m_own(std::move(bytes)) {}
    template <class Iterator>
    fragment(Iterator first, Iterator last) : m_own(first, last)
    {
    }
    // Bytes inside the source's view, shared with it.
    fragment(source_ref source, const uint8_t* data, size_t size) noexcept
        : m_source(std::move(source)), m_data(data), m_size(size)
    {
    }

    const uint8_t* data() const noexcept { return m_source ? m_data : m_own.data(); }
    size_t size() const noexcept { return m_source ? m_size : m_own.size(); }
    bool empty() const noexcept { return size() == 0; }
    const uint8_t* begin() const noexcept { return data(); }
    const uint8_t* end() const noexcept { return data() + size(); }
    uint8_t operator[](size_t index) const noexcept { return data()[index]; }

    // The view the bytes lie in; null for bytes of the fragment's own.
    const source_ref& source() const noexcept { return m_source; }

    // The bytes as the fragment's own, for changing them.
    std::vector<uint8_t>& own()
    {
        if (m_source) {
            m_own.assign(m_data, m_data + m_size);
            m_source.reset();
            m_data = nullptr;
            m_size = 0;
        }
        return m_own;
    }
    void append(const uint8_t* bytes, size_t count)
    {
        std::vector<uint8_t>& bytesOwn = own();
        bytesOwn.insert(bytesOwn.end(), bytes, bytes + count);
    }

    // Whether the two hold the same bytes for certain without reading
    // them: one place in memory, or one place of one file seen through two
    // shared views (but not once part of either view was lost). Reading
    // them would map every page of both, which a dataset kept in memory
    // holds on to.
    bool same_place(const fragment& other) const noexcept
    {
        if (size() != other.size())
            return false;
        if (data() == other.data())
            return true;
        return m_source && other.m_source && m_source->same_file(*other.m_source) &&
               m_data - m_source->data() == other.m_data - other.m_source->data() && !m_source->damaged() &&
               !other.m_source->damaged();
    }

    friend bool operator==(const fragment& a, const fragment& b) noexcept
    {
        if (a.size() != b.size())
            return false;
        if (a.same_place(b))
            return true;
        for (size_t i = 0; i < a.size(); ++i)
            if (a.data()[i] != b.data()[i])
                return false;
        return true;
    }

private:
    std::vector<uint8_t> m_own;
    source_ref m_source;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace ko::dicom
