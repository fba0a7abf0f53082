// ko::chunk_buffer: a growable byte buffer made of separately allocated 64 KiB
// chunks, in which the networking layers build outgoing messages and collect
// received bytes. Growing never moves bytes already written; the cursor can
// seek back to patch a field; consumed bytes can be dropped from the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ko {

// A chunk buffer failure; what() names the operation: "write", "seek",
// "erase" or "resize".
class buffer_exception : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class chunk_buffer {
public:
    static constexpr std::size_t chunk_capacity = 0x10000;

    struct chunk {
        std::unique_ptr<std::uint8_t[]> allocation;
        std::uint8_t* data = nullptr;
        std::size_t capacity = 0;
        std::size_t size = 0;      // bytes of this chunk that hold content
        std::size_t position = 0;  // the cursor inside this chunk
    };

    chunk_buffer();

    // Makes sure count bytes can be written from the cursor: true when the
    // current chunk has the room, otherwise adds chunks and returns false.
    bool reserve(std::size_t count);

    void write(const void* bytes, std::size_t count);
    void write_u8(std::uint8_t value);
    void write_u16(std::uint16_t value);  // little-endian
    void write_u32(std::uint32_t value);  // little-endian

    // Puts the cursor at an absolute content offset (at most the length).
    void seek(std::size_t offset);
    // Puts the cursor after the last content byte.
    void seek_end();

    // Removes the first count content bytes.
    void erase_front(std::size_t count);

    // Frees every chunk; the buffer is only destroyed or rebuilt afterwards.
    void clear();

    std::size_t content_length() const noexcept;
    // Offset of the cursor within the content.
    std::size_t cursor() const noexcept;

    // The chunk records from the first up to the content end, for readers.
    const chunk* chunks() const noexcept { return m_chunks.data(); }
    std::size_t content_chunk_count() const noexcept { return m_contentEnd; }

    // For the network layers, which move whole chunks over the wire.
    // The first chunk from the current one on that holds nothing (a new one
    // when none does), counted as content from now on; a receive fills it.
    chunk& empty_chunk();
    // Content chunks, writable (their sizes are set by receives).
    chunk* content_chunks() noexcept { return m_chunks.data(); }
    // Every content chunk's position back to 0 and the first chunk current,
    // so that sending starts at the first byte.
    void rewind() noexcept;
    // Empties every chunk (memory kept): sizes and positions 0, the first
    // chunk current and the only content chunk.
    void empty() noexcept;

private:
    void add_chunk();
    // Bytes that may be written in chunk i from its position without
    // displacing content of a later chunk.
    std::size_t room(std::size_t i) const noexcept;

    std::vector<chunk> m_chunks;
    std::size_t m_current = 0;     // the chunk holding the cursor
    std::size_t m_contentEnd = 0;  // one past the last chunk that holds content
};

// One chunk of the network layers' own (a TLS input or output buffer, an
// accept buffer): 64 KiB of storage, nothing in it.
using io_buffer = chunk_buffer::chunk;
io_buffer make_io_buffer();

}  // namespace ko
