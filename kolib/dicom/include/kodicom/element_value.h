// The values of one element, stored in the binary form their VR calls for:
// one value inline, several in one contiguous array of the value type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Ko/Handle.h"
#include "kodicom/fragment.h"
#include "kodicom/vr.h"

namespace Vu::Dicom {
class Dataset;
}

namespace ko::dicom {

// A value asked for as a type it is not, or a value that is not there.
class bad_value_access : public std::exception {
public:
    const char* what() const noexcept override { return "Bad value access"; }
};

// An item of a sequence: a dataset held by reference; may be empty.
using item_slot = Ko::Handle<Vu::Dicom::Dataset>;

// The values of one type: the first inline, further ones in a growing array,
// always contiguous. The one value and the array share their room, as only
// one of them is in use at a time: a dataset holds many elements of one value.
// Which one is in use follows the count, which the compiler cannot follow
// through the union: it would warn of the other as unset.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <class T>
class value_array {
public:
    value_array() noexcept { new (&m_one) T{}; }
    explicit value_array(size_t count) : value_array() { resize(count); }
    value_array(const value_array& other)
    {
        if (other.m_count <= 1)
            new (&m_one) T(other.m_one);
        else
            new (&m_many) std::vector<T>(other.m_many);
        m_count = other.m_count;
    }
    value_array& operator=(const value_array& other)
    {
        if (this != &other) {
            value_array copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    // A moved-from array holds no values.
    value_array(value_array&& other) noexcept
    {
        if (other.m_count <= 1)
            new (&m_one) T(std::move(other.m_one));
        else
            new (&m_many) std::vector<T>(std::move(other.m_many));
        m_count = other.m_count;
        other.become_one(T{});
        other.m_count = 0;
    }
    value_array& operator=(value_array&& other) noexcept
    {
        if (this != &other) {
            if (other.m_count <= 1)
                become_one(std::move(other.m_one));
            else
                become_many(std::move(other.m_many));
            m_count = other.m_count;
            other.become_one(T{});
            other.m_count = 0;
        }
        return *this;
    }
    ~value_array() { destroy(); }

    size_t size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    T* data() noexcept { return m_count <= 1 ? &m_one : m_many.data(); }
    const T* data() const noexcept { return m_count <= 1 ? &m_one : m_many.data(); }
    T& operator[](size_t index) noexcept { return data()[index]; }
    const T& operator[](size_t index) const noexcept { return data()[index]; }
    std::span<T> span() noexcept { return {data(), m_count}; }
    std::span<const T> span() const noexcept { return {data(), m_count}; }

    // Keeps the first min(count, size) values; new ones take default values.
    void resize(size_t count)
    {
        if (count == m_count)
            return;
        if (count == 0) {
            clear();
            return;
        }
        if (count == 1) {
            if (m_count > 1) {
                T first = std::move(m_many[0]);
                become_one(std::move(first));
            } else {
                m_one = T{};
            }
            m_count = 1;
            return;
        }
        if (m_count <= 1) {
            std::vector<T> many(count);
            if (m_count == 1)
                many[0] = std::move(m_one);
            become_many(std::move(many));
        } else {
            m_many.resize(count);
        }
        m_count = count;
    }

    void push_back(T value)
    {
        if (m_count == 0) {
            m_one = std::move(value);
        } else if (m_count == 1) {
            std::vector<T> many;
            many.reserve(2);
            many.push_back(std::move(m_one));
            many.push_back(std::move(value));
            become_many(std::move(many));
        } else {
            m_many.push_back(std::move(value));
        }
        ++m_count;
    }

    void append(const T* values, size_t count)
    {
        if (count == 0)
            return;
        if (m_count + count == 1) {
            m_one = values[0];
            m_count = 1;
            return;
        }
        if (m_count <= 1) {
            std::vector<T> many;
            many.reserve(m_count + count);
            if (m_count == 1)
                many.push_back(std::move(m_one));
            many.insert(many.end(), values, values + count);
            become_many(std::move(many));
        } else {
            m_many.insert(m_many.end(), values, values + count);
        }
        m_count += count;
    }

    void erase(size_t index)
    {
        if (index >= m_count)
            return;
        if (m_count == 1) {
            m_one = T{};
            m_count = 0;
            return;
        }
        m_many.erase(m_many.begin() + static_cast<std::ptrdiff_t>(index));
        if (m_count == 2) {
            T first = std::move(m_many[0]);
            become_one(std::move(first));
        }
        --m_count;
    }

    void clear() noexcept
    {
        become_one(T{});
        m_count = 0;
    }

private:
    // The member in use follows the count: the array past one value.
    void destroy() noexcept
    {
        if (m_count > 1)
            m_many.~vector();
        else
            m_one.~T();
    }
    // The one value in use, whatever was before; the count is the caller's.
    void become_one(T&& value) noexcept
    {
        if (m_count > 1) {
            m_many.~vector();
            new (&m_one) T(std::move(value));
        } else {
            m_one = std::move(value);
        }
    }
    // The array in use, whatever was before; the caller sets a count above one.
    void become_many(std::vector<T>&& many) noexcept
    {
        if (m_count > 1) {
            m_many = std::move(many);
        } else {
            m_one.~T();
            new (&m_many) std::vector<T>(std::move(many));
        }
    }

    size_t m_count = 0;
    union {
        T m_one;
        std::vector<T> m_many;
    };
};
#pragma GCC diagnostic pop

// Fragments (of encapsulated pixel data) are large and the values of few
// elements: they are kept in the array alone, so that they do not make
// every element's one inline value as large as one of them.
template <>
class value_array<fragment> {
public:
    value_array() = default;
    explicit value_array(size_t count) : m_many(count) {}

    size_t size() const noexcept { return m_many.size(); }
    bool empty() const noexcept { return m_many.empty(); }
    fragment* data() noexcept { return m_many.data(); }
    const fragment* data() const noexcept { return m_many.data(); }
    fragment& operator[](size_t index) noexcept { return m_many[index]; }
    const fragment& operator[](size_t index) const noexcept { return m_many[index]; }
    std::span<fragment> span() noexcept { return {m_many.data(), m_many.size()}; }
    std::span<const fragment> span() const noexcept { return {m_many.data(), m_many.size()}; }

    void resize(size_t count) { m_many.resize(count); }
    void push_back(fragment value) { m_many.push_back(std::move(value)); }
    void append(const fragment* values, size_t count) { m_many.insert(m_many.end(), values, values + count); }
    void erase(size_t index)
    {
        if (index < m_many.size())
            m_many.erase(m_many.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void clear() noexcept { std::vector<fragment>().swap(m_many); }

private:
    std::vector<fragment> m_many;
};

// The C++ type of each value type.
template <value_type Type>
struct value_of;
template <> struct value_of<value_type::text> { using type = std::string; };
template <> struct value_of<value_type::uint8> { using type = uint8_t; };
template <> struct value_of<value_type::int8> { using type = int8_t; };
template <> struct value_of<value_type::uint16> { using type = uint16_t; };
template <> struct value_of<value_type::int16> { using type = int16_t; };
template <> struct value_of<value_type::uint32> { using type = uint32_t; };
template <> struct value_of<value_type::int32> { using type = int32_t; };
template <> struct value_of<value_type::uint64> { using type = uint64_t; };
template <> struct value_of<value_type::int64> { using type = int64_t; };
template <> struct value_of<value_type::float32> { using type = float; };
template <> struct value_of<value_type::float64> { using type = double; };
template <> struct value_of<value_type::items> { using type = item_slot; };
template <> struct value_of<value_type::fragments> { using type = fragment; };

// The values of an element. The alternative index of the store is the code
// of the value type, which never changes after construction.
class element_value {
public:
    using store = std::variant<std::monostate, value_array<std::string>, value_array<uint8_t>,
                               value_array<int8_t>, value_array<uint16_t>, value_array<int16_t>,
                               value_array<uint32_t>, value_array<int32_t>, value_array<uint64_t>,
                               value_array<int64_t>, value_array<float>, value_array<double>,
                               value_array<item_slot>, value_array<fragment>>;

    element_value() noexcept;
    // `count` default values of the type (none for the type none).
    explicit element_value(value_type type, size_t count = 0);
    element_value(element_value&& other) noexcept;
    element_value& operator=(element_value&& other) noexcept;
    ~element_value();
    // Copies are explicit: see copy().
    element_value(const element_value&) = delete;
    element_value& operator=(const element_value&) = delete;

    value_type type() const noexcept { return static_cast<value_type>(m_store.index()); }
    size_t count() const noexcept;
    bool empty() const noexcept { return count() == 0; }

    // True when the values are stored as T exactly.
    template <class T>
    bool holds() const noexcept
    {
        return std::holds_alternative<value_array<T>>(m_store);
    }

    // The values stored as T (all, or the first n; n = -1 for all); an empty
    // span, with `failed` set when given, for another type.
    template <class T>
    std::span<T> span(std::ptrdiff_t n = -1, bool* failed = nullptr) noexcept
    {
        auto* array = std::get_if<value_array<T>>(&m_store);
        return span_of(array, n, failed);
    }
    template <class T>
    std::span<const T> span(std::ptrdiff_t n = -1, bool* failed = nullptr) const noexcept
    {
        const auto* array = std::get_if<value_array<T>>(&m_store);
        return span_of(array, n, failed);
    }

    // The values stored as T; bad_value_access for another type.
    template <class T>
    value_array<T>& values()
    {
        if (auto* array = std::get_if<value_array<T>>(&m_store))
            return *array;
        throw bad_value_access();
    }
    template <class T>
    const value_array<T>& values() const
    {
        if (const auto* array = std::get_if<value_array<T>>(&m_store))
            return *array;
        throw bad_value_access();
    }

    // The index-th value stored as T; null for another type or no such value.
    template <class T>
    T* at(size_t index) noexcept
    {
        auto* array = std::get_if<value_array<T>>(&m_store);
        return array && index < array->size() ? &(*array)[index] : nullptr;
    }
    template <class T>
    const T* at(size_t index) const noexcept
    {
        const auto* array = std::get_if<value_array<T>>(&m_store);
        return array && index < array->size() ? &(*array)[index] : nullptr;
    }

    // All numbers as one block of bytes of the given width (1, 2, 4 or 8):
    // every integer or floating-point type of that width. False, with the
    // outputs untouched, for other types.
    bool number_bytes(unsigned width, const uint8_t*& data, size_t& size) const noexcept;
    // The same for writing into the values in place.
    bool number_bytes(unsigned width, uint8_t*& data, size_t& size) noexcept;
    // Width in bytes of one number of the type; 0 for text, items, fragments and none.
    static unsigned number_width(value_type type) noexcept;

    // Item slot or fragment at an index; bad_value_access for another type or
    // no such value.
    item_slot& item(size_t index);
    const item_slot& item(size_t index) const;
    fragment& fragment_at(size_t index);
    const fragment& fragment_at(size_t index) const;

    // The first value of a 16-bit type (unsigned or signed) as an unsigned
    // number; bad_value_access otherwise or without a value.
    uint16_t first_uint16() const;
    // The first value as a 32-bit integer: text parsed as a decimal integer,
    // integers widened (64-bit ones keep their low 32 bits), floating point
    // rounded half away from zero. None for items, fragments, the type none
    // and a value without values.
    std::optional<int32_t> first_int32() const noexcept;
    // A new value of the type with as many values, each stored the way the
    // element's setters store a number or a text; items and fragments give
    // default values. Storing into items or fragments raises bad_value_access,
    // text that the type cannot parse "Type mismatch".
    element_value convert_to(value_type type) const;

    // Stores values at a position among the present ones; numeric types (the
    // 8-bit store takes either 8-bit type). bad_value_access for another type
    // or a range that runs past the present count.
    template <class T>
    void assign(size_t position, std::span<const T> source)
    {
        static_assert(std::is_arithmetic_v<T>);
        std::visit(
            [&](auto& array) {
                using Stored = std::remove_cvref_t<decltype(array)>;
                if constexpr (std::is_same_v<Stored, value_array<T>>) {
                    place(array, position, source);
                } else if constexpr (sizeof(T) == 1 && (std::is_same_v<Stored, value_array<uint8_t>> ||
                                                        std::is_same_v<Stored, value_array<int8_t>>)) {
                    place(array, position, source);
                } else {
                    throw bad_value_access();
                }
            },
            m_store);
    }

    // Replaces the first value (growing to one value when there is none):
    // text, or a 16-, 32- or 64-bit integer converted to the stored type.
    // bad_value_access for other types.
    void set_first(std::string_view text);
    void set_first(int64_t number);

    // Appends values of the stored type; bad_value_access for another type.
    void append_text(std::string_view text);
    void append_item(item_slot item);
    void append_fragment(fragment bytes);
    template <class T>
    void append_numbers(std::span<const T> numbers)
    {
        values<T>().append(numbers.data(), numbers.size());
    }
    // Appends encoded numbers: `length` bytes taken as whole values of the
    // stored width (a trailing partial value is dropped), byte-swapped per value
    // when `swap` is set. Numeric types only; bad_value_access otherwise.
    void append_encoded(const uint8_t* bytes, size_t length, bool swap = false);
    // Appends a copy of other's values; its type must be this one's.
    void append(const element_value& other);

    // Sets the number of values; the type none cannot hold values
    // (bad_value_access).
    void resize(size_t count);
    // Removes one value; false when there is no such value.
    bool remove_at(size_t index);
    // Removes every value; the type stays.
    void clear() noexcept;
    // Moves the values into target (whose type becomes this one's); this
    // value is left empty of the same type.
    void move_into(element_value& target) noexcept;

    // A deep copy: every item copied as a new dataset, to any depth. An empty
    // item slot cannot be copied (bad_value_access).
    element_value copy() const;
    // Same type and equal values (floating point compared as numbers; items
    // element by element; fragments ignoring one trailing pad byte).
    bool equals(const element_value& other) const;

    // Calls visitor(value_array<T>&) for the stored type, or
    // visitor(std::monostate&) for none.
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor)
    {
        return std::visit(std::forward<Visitor>(visitor), m_store);
    }
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const
    {
        return std::visit(std::forward<Visitor>(visitor), m_store);
    }

private:
    template <class Array>
    static auto span_of(Array* array, std::ptrdiff_t n, bool* failed) noexcept
    {
        using T = std::remove_reference_t<decltype((*array)[0])>;
        if (!array) {
            if (failed)
                *failed = true;
            return std::span<T>();
        }
        if (failed)
            *failed = false;
        const size_t size = array->size();
        const size_t wanted = n < 0 ? size : std::min(size, static_cast<size_t>(n));
        return std::span<T>(array->data(), wanted);
    }

    template <class Stored, class T>
    static void place(value_array<Stored>& array, size_t position, std::span<const T> source)
    {
        if (position > array.size() || source.size() > array.size() - position)
            throw bad_value_access();
        for (size_t i = 0; i < source.size(); ++i)
            array[position + i] = static_cast<Stored>(source[i]);
    }

    store m_store;
};

}  // namespace ko::dicom
