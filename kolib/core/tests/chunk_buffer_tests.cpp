/*
 * Tests a byte buffer made of 65536-byte chunks, written at a cursor and consumed from the front.
 * The tests place writes, seeks and erases on or next to chunk boundaries, then join the chunks
 * with Content and compare the result with a plain string that went through the same edits.
 * ExpectThrows covers the refused operations, which must leave content and cursor as they were.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kocore/chunk_buffer.h"

namespace chunk_buffer_tests {

using ko::chunk_buffer;

// Stops at content_chunk_count() instead of walking all of chunks(), so an entry beyond the
// content is not read.
std::string Content(const chunk_buffer& buffer)
{
    std::string all;
    for (std::size_t i = 0; i < buffer.content_chunk_count(); ++i) {
        const auto& c = buffer.chunks()[i];
        all.append(reinterpret_cast<const char*>(c.data), c.size);
    }
    return all;
}

// The period of 23 does not divide the chunk size: 65536 % 23 is 9, so the second chunk starts
// with 'J' where the first starts with 'A', and swapped or repeated chunks show up in a
// comparison.
std::string Pattern(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>('A' + i % 23);
    return bytes;
}

// The text tells which operation refused. An exception of another type is not caught here and
// fails the test through gtest.
void ExpectThrows(const char* what, auto&& action)
{
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const ko::buffer_exception& e) {
        EXPECT_STREQ(e.what(), what);
    }
}

TEST(ChunkBuffer, NewBufferHasOneEmptyChunk)
{
    chunk_buffer buffer;
    EXPECT_EQ(buffer.content_chunk_count(), 1u);
    EXPECT_EQ(buffer.chunks()[0].capacity, 65536u);
    EXPECT_EQ(buffer.content_length(), 0u);
    // An empty buffer can reserve exactly one chunk's capacity; one byte more is answered with
    // false, not with an exception.
    EXPECT_TRUE(buffer.reserve(65536));
    EXPECT_FALSE(buffer.reserve(65537));
}

TEST(ChunkBuffer, FillingTheFirstChunkExactlyThenOneMore)
{
    chunk_buffer buffer;
    const std::string bytes = Pattern(65536);
    buffer.write(bytes.data(), bytes.size());
    // A chunk filled to the last byte does not start the next one; that happens with the following
    // write.
    EXPECT_EQ(buffer.content_chunk_count(), 1u);
    EXPECT_EQ(buffer.chunks()[0].size, 65536u);
    buffer.write_u8(0x7E);
    ASSERT_EQ(buffer.content_chunk_count(), 2u);
    EXPECT_EQ(buffer.chunks()[1].size, 1u);
    EXPECT_EQ(Content(buffer), bytes + "\x7E");
}

TEST(ChunkBuffer, LittleEndianFieldsStraddlingChunks)
{
    chunk_buffer buffer;
    const std::string bytes = Pattern(65534);
    buffer.write(bytes.data(), bytes.size());
    // Two bytes of room are left, so 01 02 end the first chunk and 03 04 begin the second.
    buffer.write_u32(0x04030201);
    ASSERT_EQ(buffer.content_chunk_count(), 2u);
    EXPECT_EQ(buffer.chunks()[0].size, 65536u);
    EXPECT_EQ(buffer.chunks()[1].size, 2u);
    buffer.write_u16(0x0605);
    EXPECT_EQ(Content(buffer).substr(65534), std::string("\x01\x02\x03\x04\x05\x06", 6));
}

TEST(ChunkBuffer, PatchingAFieldWrittenEarlier)
{
    chunk_buffer buffer;
    buffer.write_u32(0);  // placeholder
    const std::string body = Pattern(100000);
    buffer.write(body.data(), body.size());
    // Includes the placeholder itself: 4 + 100000 = 100004.
    const std::size_t length = buffer.content_length();
    buffer.seek(0);
    buffer.write_u32(static_cast<std::uint32_t>(length));
    // Without this the cursor would stay at 4, behind the patched field, and the last write would
    // overwrite the body instead of extending it.
    buffer.seek_end();
    EXPECT_EQ(buffer.content_length(), length);
    const std::string content = Content(buffer);
    std::uint32_t stored = 0;
    // Copies the bytes in host order, so the comparison relies on a little-endian machine, as the
    // field is written low byte first.
    std::memcpy(&stored, content.data(), 4);
    EXPECT_EQ(stored, length);
    buffer.write_u8(1);
    EXPECT_EQ(buffer.content_length(), length + 1);
}

TEST(ChunkBuffer, RewritingAFieldThatStraddlesTwoChunks)
{
    chunk_buffer buffer;
    const std::string bytes = Pattern(65534);
    buffer.write(bytes.data(), bytes.size());
    buffer.write_u32(0);
    // A neighbour directly behind the patched field; its bytes BE BA FE CA must survive the
    // rewrite.
    buffer.write_u32(0xCAFEBABE);
    const std::size_t length = buffer.content_length();
    buffer.seek(65534);
    buffer.write_u32(0x44332211);
    EXPECT_EQ(buffer.content_length(), length);
    EXPECT_EQ(Content(buffer).substr(65534), std::string("\x11\x22\x33\x44\xBE\xBA\xFE\xCA", 8));
}

TEST(ChunkBuffer, SeekBeyondTheContentThrowsAndLeavesTheCursor)
{
    chunk_buffer buffer;
    const std::string bytes = Pattern(70000);
    buffer.write(bytes.data(), bytes.size());
    buffer.seek(70000);  // the length itself is allowed
    EXPECT_EQ(buffer.cursor(), 70000u);
    // Moves away from the end first, so a refused seek that still moved the cursor would be
    // noticed.
    buffer.seek(5);
    ExpectThrows("seek", [&] { buffer.seek(70001); });
    EXPECT_EQ(buffer.cursor(), 5u);
}

TEST(ChunkBuffer, EraseFront)
{
    chunk_buffer buffer;
    const std::string bytes = Pattern(70000);
    buffer.write(bytes.data(), bytes.size());
    buffer.erase_front(10);
    EXPECT_EQ(buffer.content_length(), 69990u);
    EXPECT_EQ(Content(buffer), bytes.substr(10));
    // One byte more than the 69990 that remain.
    ExpectThrows("erase", [&] { buffer.erase_front(69991); });
    EXPECT_EQ(Content(buffer), bytes.substr(10));  // a refused erase loses nothing
}

TEST(ChunkBuffer, EraseOfWholeChunksRecyclesThem)
{
    chunk_buffer buffer;
    const std::string bytes = Pattern(3 * 65536 + 5);
    buffer.write(bytes.data(), bytes.size());
    ASSERT_EQ(buffer.content_chunk_count(), 4u);
    // Drops two whole chunks and one byte of the third, leaving 65535 + 5 bytes in two chunks.
    buffer.erase_front(2 * 65536 + 1);
    EXPECT_EQ(buffer.content_chunk_count(), 2u);
    EXPECT_EQ(Content(buffer), bytes.substr(2 * 65536 + 1));
    // Erasing everything keeps one empty chunk, so writing goes on working, unlike after clear().
    buffer.erase_front(buffer.content_length());
    EXPECT_EQ(buffer.content_chunk_count(), 1u);
    EXPECT_EQ(buffer.content_length(), 0u);
    buffer.write("new", 3);
    EXPECT_EQ(Content(buffer), "new");
}

// Received bytes are appended after a partial consumption: they must land
// after the remaining content, not inside it.
TEST(ChunkBuffer, WritingAfterEraseAppendsToTheRemainingContent)
{
    chunk_buffer buffer;
    const std::string first = Pattern(100000);
    buffer.write(first.data(), first.size());
    buffer.erase_front(30000);
    const std::string more = "tail bytes";
    // No seek comes before this write: the erase has to move the cursor back along with the
    // content, from 100000 to 70000.
    buffer.write(more.data(), more.size());
    EXPECT_EQ(Content(buffer), first.substr(30000) + more);

    // Overwriting across the shortened first chunk keeps the length.
    const std::size_t length = buffer.content_length();
    // Read from the buffer because the erase left the first chunk shorter than its capacity.
    // Starting 2 bytes before this point puts "WX" in the first chunk and "YZ" in the second.
    const std::size_t boundary = buffer.chunks()[0].size;
    buffer.seek(boundary - 2);
    buffer.write("WXYZ", 4);
    EXPECT_EQ(buffer.content_length(), length);
    std::string expected = first.substr(30000) + more;
    expected.replace(boundary - 2, 4, "WXYZ");
    EXPECT_EQ(Content(buffer), expected);
}

TEST(ChunkBuffer, ClearFreesEverything)
{
    chunk_buffer buffer;
    buffer.write("abc", 3);
    buffer.clear();
    // No chunk is left at all, so even seek(0) and a one-byte write are refused.
    EXPECT_EQ(buffer.content_chunk_count(), 0u);
    EXPECT_EQ(buffer.content_length(), 0u);
    ExpectThrows("seek", [&] { buffer.seek(0); });
    ExpectThrows("write", [&] { buffer.write("x", 1); });
}

TEST(ChunkBuffer, FailuresAreStandardLogicErrors)
{
    chunk_buffer buffer;
    bool caught = false;
    try {
        // A new buffer holds no bytes, so erasing a single one is already too much. Catching the
        // standard base class shows that callers need not name buffer_exception.
        buffer.erase_front(1);
    } catch (const std::logic_error&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
}

}  // namespace chunk_buffer_tests
