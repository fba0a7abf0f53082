/*
 * Stores a byte stream in chunks of fixed capacity, so growing adds a chunk and leaves the bytes
 * already written where they are. The cursor is m_current together with that chunk's position;
 * m_contentEnd is one past the last chunk counted as content, and spare chunks may follow it.
 * Writes rely on room to tell where bytes may land and on reserve to add chunks.
 */
#include "kocore/chunk_buffer.h"

#include <algorithm>
#include <cstring>

namespace ko {

chunk_buffer::chunk_buffer()
{
    add_chunk();
    m_current = 0;
    m_contentEnd = 1;
}

void chunk_buffer::add_chunk()
{
    // Grows the records by half plus one, for example from 2 to 4 and from 4 to 7. References to
    // chunk records are invalid afterwards, but pointers to their bytes stay good.
    if (m_chunks.size() == m_chunks.capacity())
        m_chunks.reserve(m_chunks.size() + m_chunks.size() / 2 + 1);  // records move, bytes never
    chunk fresh;
    // Left unset: bytes count as content only once written (or received)
    // into them, and zeroing a chunk first costs as much as filling it.
    fresh.allocation = std::make_unique_for_overwrite<std::uint8_t[]>(chunk_capacity);
    fresh.data = fresh.allocation.get();
    fresh.capacity = chunk_capacity;
    m_chunks.push_back(std::move(fresh));
}

// Tells how many bytes may be written into chunk i from its position. With size 10 and position 4
// that is 6 when content follows, and the capacity less 4 when none does.
std::size_t chunk_buffer::room(std::size_t i) const noexcept
{
    const chunk& c = m_chunks[i];
    // A chunk followed by content may hold less than its capacity (after
    // erase_front); writing past its content there would insert bytes into
    // the middle of the content instead of overwriting them. Chunks without
    // content only ever follow the content, so the next chunk tells.
    if (i + 1 < m_contentEnd && m_chunks[i + 1].size > 0)
        return c.size > c.position ? c.size - c.position : 0;
    return c.capacity - c.position;
}

// Makes room for count bytes from the cursor on. True means the current chunk takes them in one
// piece; false means they spread over several chunks and is no failure, so write ignores the
// result.
bool chunk_buffer::reserve(std::size_t count)
{
    if (m_current >= m_chunks.size())
        throw buffer_exception("write");
    std::size_t available = room(m_current);
    if (available >= count)
        return true;
    std::size_t last = m_current;
    while (available < count) {
        ++last;
        if (last == m_chunks.size())
            add_chunk();
        if (last + 1 > m_contentEnd)
            m_contentEnd = last + 1;
        available += room(last);
    }
    return false;
}

void chunk_buffer::write(const void* bytes, std::size_t count)
{
    reserve(count);
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (count) {
        std::size_t available = room(m_current);
        // A full chunk stays current until the next write, which steps on to the following one
        // here.
        while (available == 0) {
            if (m_current + 1 >= m_contentEnd)
                throw buffer_exception("write");
            ++m_current;
            available = room(m_current);
        }
        chunk& c = m_chunks[m_current];
        const std::size_t n = std::min(available, count);
        std::memcpy(c.data + c.position, from, n);
        c.position += n;
        // Overwriting inside the content must not shrink it: 2 bytes written at position 3 of a
        // chunk with size 10 leave the size at 10.
        c.size = std::max(c.size, c.position);
        from += n;
        count -= n;
    }
}

void chunk_buffer::write_u8(std::uint8_t value)
{
    if (m_current < m_chunks.size() && room(m_current) >= 1) {
        chunk& c = m_chunks[m_current];
        c.data[c.position++] = value;
        c.size = std::max(c.size, c.position);
        return;
    }
    write(&value, 1);
}

// Stores the low byte first on any machine: 0x1234 becomes 34 12. If one byte of room is left,
// write splits the value over two chunks.
void chunk_buffer::write_u16(std::uint16_t value)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    if (m_current < m_chunks.size() && room(m_current) >= 2) {
        chunk& c = m_chunks[m_current];
        std::memcpy(c.data + c.position, bytes, 2);
        c.position += 2;
        c.size = std::max(c.size, c.position);
        return;
    }
    write(bytes, 2);
}

void chunk_buffer::write_u32(std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    if (m_current < m_chunks.size() && room(m_current) >= 4) {
        chunk& c = m_chunks[m_current];
        std::memcpy(c.data + c.position, bytes, 4);
        c.position += 4;
        c.size = std::max(c.size, c.position);
        return;
    }
    write(bytes, 4);
}

std::size_t chunk_buffer::content_length() const noexcept
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < m_contentEnd && i < m_chunks.size(); ++i)
        length += m_chunks[i].size;
    return length;
}

std::size_t chunk_buffer::cursor() const noexcept
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_current && i < m_chunks.size(); ++i)
        offset += m_chunks[i].size;
    return m_current < m_chunks.size() ? offset + m_chunks[m_current].position : offset;
}

void chunk_buffer::seek(std::size_t offset)
{
    // Checked before the walk, so a refused seek leaves the cursor as it was.
    if (m_chunks.empty() || offset > content_length())
        throw buffer_exception("seek");
    std::size_t total = 0;
    m_current = 0;
    for (;;) {
        chunk& c = m_chunks[m_current];
        // With chunks of 10 and 10 bytes, offset 15 sets the positions to 10 and 5. Offset 10
        // stops at the end of the first chunk, and the next write moves on if content follows.
        c.position = std::min(offset - total, c.size);
        total += c.position;
        if (total == offset)
            break;
        ++m_current;
    }
    // A write that runs on into a later chunk starts at that chunk's position, so a stale one
    // would make it skip bytes.
    for (std::size_t i = m_current + 1; i < m_contentEnd; ++i)
        m_chunks[i].position = 0;
}

void chunk_buffer::seek_end()
{
    if (m_chunks.empty())
        throw buffer_exception("seek");
    for (std::size_t i = 0; i < m_contentEnd; ++i)
        m_chunks[i].position = m_chunks[i].size;
    m_current = m_contentEnd - 1;
}

void chunk_buffer::erase_front(std::size_t count)
{
    // Checked before anything moves, so a refused erase loses no content.
    const std::size_t length = content_length();
    if (m_chunks.empty() || count > length)
        throw buffer_exception("erase");
    // Worked out before the loop, because cursor() adds up the sizes that the loop changes.
    const std::size_t cursorAfter = cursor() > count ? cursor() - count : 0;

    std::size_t emptied = 0;
    std::size_t total = 0;
    // With chunks of 10 and 10 bytes, erasing 14 empties the first and moves the last 6 bytes of
    // the second to its front; a cursor at 18 ends up at 4.
    for (std::size_t i = 0; i < m_contentEnd && total < count; ++i) {
        chunk& c = m_chunks[i];
        const std::size_t needed = count - total;
        if (c.size <= needed) {
            total += c.size;
            c.size = 0;
            c.position = 0;
            ++emptied;
            continue;
        }
        std::memmove(c.data, c.data + needed, c.size - needed);
        c.size -= needed;
        c.position = std::min(c.position, c.size);
        total += needed;
    }
    // Emptied chunks go to the back, keeping their memory for reuse.
    std::rotate(m_chunks.begin(), m_chunks.begin() + static_cast<std::ptrdiff_t>(emptied),
                m_chunks.end());
    m_contentEnd = emptied >= m_contentEnd ? 1 : m_contentEnd - emptied;
    // The cursor keeps its place in the remaining content, so bytes written
    // next still land after what is left.
    seek(std::min(cursorAfter, content_length()));
}

// Finds the first chunk without content from the cursor on, adding one if needed, and counts it as
// content at once. Its size is still 0, so a second call before it is filled gives the same chunk.
// The reference holds until chunks are added or erased.
chunk_buffer::chunk& chunk_buffer::empty_chunk()
{
    if (m_chunks.empty())
        throw buffer_exception("write");
    std::size_t i = m_current;
    while (i < m_chunks.size() && m_chunks[i].size != 0)
        ++i;
    if (i == m_chunks.size())
        add_chunk();
    if (i + 1 > m_contentEnd)
        m_contentEnd = i + 1;
    return m_chunks[i];
}

// Unlike seek(0), this does not throw when there are no chunks. The sizes stay, so the next write
// overwrites from the start.
void chunk_buffer::rewind() noexcept
{
    for (std::size_t i = 0; i < m_contentEnd && i < m_chunks.size(); ++i)
        m_chunks[i].position = 0;
    m_current = 0;
}

// Keeps the chunks and their memory for reuse, where clear gives them back.
void chunk_buffer::empty() noexcept
{
    for (chunk& c : m_chunks) {
        c.size = 0;
        c.position = 0;
    }
    m_current = 0;
    m_contentEnd = m_chunks.empty() ? 0 : 1;
}

io_buffer make_io_buffer()
{
    io_buffer made;
    // This make_unique zeroes the array, unlike the allocation in add_chunk.
    made.allocation = std::make_unique<std::uint8_t[]>(chunk_buffer::chunk_capacity);
    made.data = made.allocation.get();
    made.capacity = chunk_buffer::chunk_capacity;
    return made;
}

// Leaves no chunk at all, after which write, seek, erase_front and empty_chunk throw.
void chunk_buffer::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_current = 0;
    m_contentEnd = 0;
}

}  // namespace ko
