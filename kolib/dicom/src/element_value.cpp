// Storage of element values: creation, growth, removal, typed access, deep
// copy and equality.
#include "kodicom/element_value.h"

#include <algorithm>
#include <cstring>

#include "kodicom/dataset.h"

namespace ko::dicom {

namespace {

// Separates the integer and floating-point arrays, whose values can be handled as raw bytes, from
// text, items and fragments.
template <class T>
constexpr bool is_number = std::is_arithmetic_v<T>;

// Turns a runtime type into a variant alternative by trying Index 0, 1, 2 and so on until it
// equals the type's numeric value. The enumerators of value_type must therefore stay in the same
// order as the alternatives of the store; reordering one of them alone would create arrays of the
// wrong type.
template <size_t Index = 0>
element_value::store make_store(value_type type, size_t count)
{
    // Ends the recursion. Without it the next step would ask for an alternative past the last one
    // and fail to compile; a type matching no alternative gets a default store.
    if constexpr (Index >= std::variant_size_v<element_value::store>) {
        return {};
    } else {
        if (static_cast<size_t>(type) != Index)
            return make_store<Index + 1>(type, count);
        using Alternative = std::variant_alternative_t<Index, element_value::store>;
        if constexpr (std::is_same_v<Alternative, std::monostate>)
            return {};
        else
            return element_value::store(std::in_place_index<Index>, Alternative(count));
    }
}

template <class T>
T byte_swapped(T value) noexcept
{
    // Works on a byte copy, so it serves floating-point types as well as integers and breaks no
    // aliasing rule. A uint32 of 0x01020304 becomes 0x04030201.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Calls `f` with the typed array the store holds; bad_value_access for the
// type none (`f` refuses the types it does not take by throwing the same).
template <class F>
void visit_values(element_value::store& store, F f)
{
    std::visit(
        [&](auto& array) {
            // The lambda is compiled for each alternative, and monostate has no values to give to
            // `f`, so the choice must be made at compile time.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(array)>, std::monostate>)
                throw bad_value_access();
            else
                f(array);
        },
        store);
}

// The index-th value stored as T, writable when `value` is; bad_value_access
// for another type or no such value.
template <class T, class Value>
auto& checked_value(Value& value, size_t index)
{
    // The `template` keyword is needed because the type of `value` depends on a template
    // parameter; without it the `<` would be read as less-than.
    auto& array = value.template values<T>();
    if (index >= array.size())
        throw bad_value_access();
    return array[index];
}

}  // namespace

element_value::element_value() noexcept = default;

element_value::element_value(value_type type, size_t count) : m_store(make_store(type, count)) {}

// Moving a variant leaves the source with the same alternative, so it still reports its old type.
// Use move_into where the source must also end up without values.
element_value::element_value(element_value&& other) noexcept : m_store(std::move(other.m_store)) {}

element_value& element_value::operator=(element_value&& other) noexcept
{
    m_store = std::move(other.m_store);
    return *this;
}

element_value::~element_value() = default;

size_t element_value::count() const noexcept
{
    return std::visit(
        [](const auto& array) -> size_t {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(array)>, std::monostate>)
                return 0;
            else
                return array.size();
        },
        m_store);
}

// Bytes per value for number types and 0 for the rest. Passing that 0 on to number_bytes matches
// nothing, since no type has size 0, so callers need no separate test for non-numbers.
unsigned element_value::number_width(value_type type) noexcept
{
    switch (type) {
    case value_type::uint8: case value_type::int8: return 1;
    case value_type::uint16: case value_type::int16: return 2;
    case value_type::uint32: case value_type::int32: case value_type::float32: return 4;
    case value_type::uint64: case value_type::int64: case value_type::float64: return 8;
    default: return 0;
    }
}

bool element_value::number_bytes(unsigned width, const uint8_t*& data, size_t& size) const noexcept
{
    // Results go to locals first, so data and size stay untouched when the answer is false.
    uint8_t* writable = nullptr;
    size_t bytes = 0;
    // The cast only selects the overload below, which changes nothing in the element; the pointer
    // becomes const again before it is handed out.
    if (!const_cast<element_value*>(this)->number_bytes(width, writable, bytes))
        return false;
    data = writable;
    size = bytes;
    return true;
}

bool element_value::number_bytes(unsigned width, uint8_t*& data, size_t& size) noexcept
{
    return std::visit(
        [&](auto& array) -> bool {
            using Array = std::remove_cvref_t<decltype(array)>;
            if constexpr (std::is_same_v<Array, std::monostate>) {
                return false;
            } else {
                using T = std::remove_cvref_t<decltype(array[0])>;
                if constexpr (is_number<T>) {
                    // Only the width is compared, not the type: a width of 4 accepts uint32, int32
                    // and float32 alike.
                    if (sizeof(T) != width)
                        return false;
                    // Points into the element's own array, so it must not be used after the values
                    // are resized or replaced. The size is in bytes: three uint16 values give 6.
                    data = reinterpret_cast<uint8_t*>(array.data());
                    size = array.size() * sizeof(T);
                    return true;
                } else {
                    return false;
                }
            }
        },
        m_store);
}

item_slot& element_value::item(size_t index)
{
    return checked_value<item_slot>(*this, index);
}

const item_slot& element_value::item(size_t index) const
{
    return checked_value<item_slot>(*this, index);
}

fragment& element_value::fragment_at(size_t index)
{
    return checked_value<fragment>(*this, index);
}

const fragment& element_value::fragment_at(size_t index) const
{
    return checked_value<fragment>(*this, index);
}

uint16_t element_value::first_uint16() const
{
    // Tries the unsigned type and then the signed one, whose bits are kept: an int16 of -1 gives
    // 65535. An element without values ends in the throw below, like one of another type.
    if (const uint16_t* value = at<uint16_t>(0))
        return *value;
    if (const int16_t* value = at<int16_t>(0))
        return static_cast<uint16_t>(*value);
    throw bad_value_access();
}

void element_value::set_first(std::string_view text)
{
    // Only the first value is replaced; further values stay. An empty element gets one value first
    // so that array[0] exists.
    auto& array = values<std::string>();
    if (array.empty())
        array.resize(1);
    array[0].assign(text);
}

void element_value::set_first(int64_t number)
{
    visit_values(m_store, [&](auto& array) {
        using T = std::remove_cvref_t<decltype(array[0])>;
        // Takes integer types of two bytes or more; 8-bit and floating-point arrays are refused
        // along with text, items and fragments. The number is cut to the slot's width, so 65537 in
        // a uint16 slot becomes 1.
        if constexpr (std::is_integral_v<T> && sizeof(T) >= 2) {
            if (array.empty())
                array.resize(1);
            array[0] = static_cast<T>(number);
        } else {
            throw bad_value_access();
        }
    });
}

void element_value::append_text(std::string_view text)
{
    values<std::string>().push_back(std::string(text));
}

void element_value::append_item(item_slot item)
{
    // The slot arrives by value and is moved on, so the array takes over the caller's copy without
    // making another.
    values<item_slot>().push_back(std::move(item));
}

void element_value::append_fragment(fragment bytes)
{
    values<fragment>().push_back(std::move(bytes));
}

void element_value::append_encoded(const uint8_t* bytes, size_t length, bool swap)
{
    visit_values(m_store, [&](auto& array) {
        using T = std::remove_cvref_t<decltype(array[0])>;
        if constexpr (is_number<T>) {
            // Counts whole values only: 7 bytes of uint16 data give 3 values, and the last byte is
            // not read.
            const size_t count = length / sizeof(T);
            if (count == 0)
                return;
            // The old size has to be noted before the resize; it marks where the new values begin.
            const size_t start = array.size();
            array.resize(start + count);
            // Fetched after the resize, which may have moved the array.
            T* target = array.data() + start;
            // Encoded bytes need not be aligned for T, so they are copied rather than read through
            // a T pointer.
            std::memcpy(target, bytes, count * sizeof(T));
            // The caller decides whether the byte order differs from the machine's. Single bytes
            // have no order, so they are left alone.
            if (swap && sizeof(T) > 1) {
                for (size_t i = 0; i < count; ++i)
                    target[i] = byte_swapped(target[i]);
            }
        } else {
            throw bad_value_access();
        }
    });
}

void element_value::append(const element_value& other)
{
    // No conversion takes place: the types must be identical, even when `other` is empty. Use
    // convert_to first for a different type.
    if (other.type() != type())
        throw bad_value_access();
    if (other.empty())
        return;
    // Copying first gives new datasets for items and lets an element be appended to itself, since
    // the loop reads from a separate array while this one grows. If the copy throws, this element
    // has not changed.
    element_value copied = other.copy();
    std::visit(
        [&](auto& array) {
            using Array = std::remove_cvref_t<decltype(array)>;
            if constexpr (!std::is_same_v<Array, std::monostate>) {
                auto& source = std::get<Array>(copied.m_store);
                for (size_t i = 0; i < source.size(); ++i)
                    array.push_back(std::move(source[i]));
            }
        },
        m_store);
}

// Throws for the type none, even for a count of 0, because there is no array to resize.
void element_value::resize(size_t count)
{
    visit_values(m_store, [&](auto& array) { array.resize(count); });
}

// Reports a missing value or the type none by returning false, where the typed accessors throw.
bool element_value::remove_at(size_t index)
{
    return std::visit(
        [&](auto& array) -> bool {
            using Array = std::remove_cvref_t<decltype(array)>;
            if constexpr (std::is_same_v<Array, std::monostate>) {
                return false;
            } else {
                if (index >= array.size())
                    return false;
                array.erase(index);
                return true;
            }
        },
        m_store);
}

void element_value::clear() noexcept
{
    // Removes the values but not the type, so the element can be filled again with values of the
    // same kind.
    std::visit(
        [](auto& array) {
            if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(array)>, std::monostate>)
                array.clear();
        },
        m_store);
}

void element_value::move_into(element_value& target) noexcept
{
    // The target takes over the type along with the values, and whatever it held before is
    // dropped.
    target.m_store = std::move(m_store);
    // A moved-from store keeps its alternative; make sure it holds no values.
    clear();
}

element_value element_value::copy() const
{
    element_value result;
    std::visit(
        [&](const auto& array) {
            using Array = std::remove_cvref_t<decltype(array)>;
            if constexpr (std::is_same_v<Array, std::monostate>) {
                result.m_store = std::monostate{};
            } else if constexpr (std::is_same_v<Array, value_array<item_slot>>) {
                value_array<item_slot> items;
                for (size_t i = 0; i < array.size(); ++i) {
                    // A slot without a dataset has nothing to copy, so the whole copy fails. The
                    // partial list is local and goes away with the exception.
                    if (!array[i])
                        throw bad_value_access();
                    // Each dataset is copied in turn, so changes to the copy's items do not reach
                    // the originals.
                    items.push_back(Vu::Dicom::Dataset::Copy(*array[i].Get()));
                }
                result.m_store = std::move(items);
            } else {
                Array copied;
                copied.append(array.data(), array.size());
                result.m_store = std::move(copied);
            }
        },
        m_store);
    return result;
}

bool element_value::equals(const element_value& other) const
{
    // Values are not compared across types: a uint16 of 5 and an int16 of 5 are unequal. The equal
    // type also lets std::get below succeed.
    if (other.type() != type())
        return false;
    return std::visit(
        [&](const auto& array) -> bool {
            using Array = std::remove_cvref_t<decltype(array)>;
            if constexpr (std::is_same_v<Array, std::monostate>) {
                return true;
            } else {
                const Array& theirs = std::get<Array>(other.m_store);
                if (array.size() != theirs.size())
                    return false;
                using T = std::remove_cvref_t<decltype(array[0])>;
                // Compared as numbers, not as bytes, so 0.0 equals -0.0, and an element holding a
                // NaN is unequal even to its own copy.
                if constexpr (std::is_floating_point_v<T>) {
                    for (size_t i = 0; i < array.size(); ++i) {
                        if (!(array[i] == theirs[i]))
                            return false;
                    }
                    return true;
                } else if constexpr (std::is_integral_v<T>) {
                    // Integers have no padding, so equal bytes mean equal values. The empty case
                    // is settled first, so memcmp is not handed the data pointer of an empty
                    // array.
                    return array.empty() || std::memcmp(array.data(), theirs.data(), array.size() * sizeof(T)) == 0;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return std::equal(array.data(), array.data() + array.size(), theirs.data());
                } else if constexpr (std::is_same_v<T, item_slot>) {
                    for (size_t i = 0; i < array.size(); ++i) {
                        const item_slot& a = array[i];
                        const item_slot& b = theirs[i];
                        // Two empty slots are alike; an empty slot never equals a dataset.
                        if (!a || !b) {
                            // At least one pointer is null here, so differing pointers mean that
                            // exactly one slot is empty.
                            if (a.Get() != b.Get())
                                return false;
                            continue;
                        }
                        // Compares content, not identity, so separate datasets with the same
                        // elements are equal.
                        if (!Vu::Dicom::Dataset::Equals(*a.Get(), *b.Get()))
                            return false;
                    }
                    return true;
                } else {
                    for (size_t i = 0; i < array.size(); ++i) {
                        const fragment& a = array[i];
                        const fragment& b = theirs[i];
                        // A shortcut for fragments that refer to the same bytes; the comparison
                        // below is then not needed.
                        if (a.same_place(b))
                            continue;
                        // Sizes 9 and 10 are equal if the first 9 bytes agree, whatever the tenth
                        // is; sizes 8 and 10 are never equal. The comparison stops at the shorter
                        // size so that it does not read past either fragment.
                        const size_t shorter = std::min(a.size(), b.size());
                        const size_t longer = std::max(a.size(), b.size());
                        // A trailing pad byte is not part of the data.
                        if (longer - shorter > 1 || !std::equal(a.begin(), a.begin() + shorter, b.begin()))
                            return false;
                    }
                    return true;
                }
            }
        },
        m_store);
}

}  // namespace ko::dicom
