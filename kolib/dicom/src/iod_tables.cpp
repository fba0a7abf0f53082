// The IOD and module tables and their item stream (generated from the PS3.3
// tables by tools/generate_dicom_dictionary.py), with the indexes from list
// reference to row.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kodicom/iod.h"

namespace ko::dicom {
namespace {

constexpr uint8_t kStream[] = {
#include "generated/iod_stream.inc"
};

constexpr iod_row kIods[] = {
#include "generated/iod_entries.inc"
};

constexpr module_row kModules[] = {
#include "generated/module_entries.inc"
};

using IodIndex = std::vector<std::pair<uint32_t, uint32_t>>;  // reference, row

// Pairs each row's stream reference with its row number and sorts the pairs, so that IodFind can
// search by halves. Rows that share a reference end up next to each other, lowest row number
// first.
template <class Row, size_t N>
IodIndex MakeIndex(const Row (&rows)[N])
{
    IodIndex index;
    index.reserve(N);
    for (uint32_t i = 0; i < N; ++i)
        index.emplace_back(rows[i].items, i);
    std::sort(index.begin(), index.end());
    return index;
}

// Built while the library loads, before any call can look a class up.
const IodIndex g_iodIndex = MakeIndex(kIods);
const IodIndex g_moduleIndex = MakeIndex(kModules);

// The index must have been made from the same table as `rows`. Row 0 in the search key sorts
// before or equal to any pair with that reference, so the search lands on the lowest such row; a
// reference no row has gives null.
template <class Row>
const Row* IodFind(const IodIndex& index, const Row* rows, uint32_t reference) noexcept
{
    const auto found = std::lower_bound(index.begin(), index.end(), std::pair<uint32_t, uint32_t>(reference, 0));
    return found != index.end() && found->first == reference ? &rows[found->second] : nullptr;
}

[[noreturn]] void Invalid()
{
    throw std::runtime_error("Invalid IOD item");
}

// Reads the stream forward from a byte offset. Each read checks that its bytes lie inside the
// stream and throws through Invalid() if they don't, so a bad offset ends in an exception.
class IodCursor {
public:
    explicit IodCursor(uint32_t offset) : m_at(offset) {}
    uint8_t Byte()
    {
        if (m_at >= sizeof(kStream))
            Invalid();
        return kStream[m_at++];
    }
    uint32_t Number()
    {
        // Past the end the unsigned subtraction wraps to a huge value and passes the first test;
        // the second test catches that case.
        if (sizeof(kStream) - m_at < 4 || m_at > sizeof(kStream))
            Invalid();
        uint32_t value = 0;
        // Least significant byte first: the bytes 10 02 00 00 give 0x210, which is 528.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | kStream[m_at + static_cast<uint32_t>(i)];
        m_at += 4;
        return value;
    }
    std::string_view Text()
    {
        const auto* start = kStream + m_at;
        const void* nul = m_at < sizeof(kStream) ? std::memchr(start, 0, sizeof(kStream) - m_at) : nullptr;
        if (!nul)
            Invalid();
        const auto length = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - start);
        m_at += length + 1;
        // The view points into the static stream, so it stays valid without a copy. The
        // terminating zero is skipped but not part of the length.
        return {reinterpret_cast<const char*>(start), length};
    }
    uint32_t At() const { return m_at; }

private:
    uint32_t m_at;
};

}  // namespace

std::span<const iod_row> iod_table() noexcept { return kIods; }
std::span<const module_row> module_table() noexcept { return kModules; }
std::span<const uint8_t> iod_stream() noexcept { return kStream; }

const iod_row* find_iod(uint32_t reference) noexcept
{
    return IodFind(g_iodIndex, kIods, reference);
}

const module_row* find_module(uint32_t reference) noexcept
{
    return IodFind(g_moduleIndex, kModules, reference);
}

// Decodes the one item at `offset`. Fields the item doesn't carry keep their zero values, and
// `next` is where the following item starts, so a list is walked by reading again at `next`.
iod_item iod_item::read(uint32_t offset)
{
    IodCursor cursor(offset);
    iod_item item{};
    item.offset = offset;
    item.header = cursor.Byte();
    // The low four bits are the kind. The high bits are flags whose meaning depends on it: 0x10
    // announces a list for an attribute but a number for a constant.
    item.kind = static_cast<iod_kind>(item.header & 0x0F);
    switch (item.kind) {
    case iod_kind::module_use:
    case iod_kind::include:
        item.list = cursor.Number();
        break;
    case iod_kind::attribute: {
        const uint8_t flags = (item.header & 0x80) ? cursor.Byte() : 0;
        item.tag = cursor.Number();
        if (item.header & 0x10)
            item.list = cursor.Number();
        if (flags & 1) {
            // The first byte is read in a statement of its own because the operands of | have no
            // fixed order of evaluation.
            const uint8_t first = cursor.Byte();
            item.vr = static_cast<uint16_t>(first | (cursor.Byte() << 8));
        }
        if (flags & 2)
            item.value = cursor.Number();
        // Flags 4, 8 and 16 each stand for four more bytes. They must be stepped over, or `next`
        // would point inside this item.
        for (unsigned bit = 4; bit <= 16; bit <<= 1)
            if (flags & bit)
                cursor.Number();  // carried, never read
        break;
    }
    case iod_kind::constant:
        if (item.header & 0x80) {
            item.has_byte = true;
            item.number = cursor.Byte();
        } else if (item.header & 0x10) {
            // With both 0x10 and 0x20 set the number is what gets read: `has_text` is true but
            // `text` stays empty.
            item.has_number = true;
            item.has_text = (item.header & 0x20) != 0;
            item.number = static_cast<int32_t>(cursor.Number());
        } else if (item.header & 0x20) {
            item.has_text = true;
            item.text = cursor.Text();
        }
        break;
    case iod_kind::condition:
        item.condition = cursor.Number();
        item.then_list = cursor.Number();
        item.else_list = cursor.Number();
        break;
    case iod_kind::op:
    case iod_kind::end:
        break;
    default:
        Invalid();
    }
    item.next = cursor.At();
    return item;
}

}  // namespace ko::dicom
