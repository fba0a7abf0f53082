/*
 * Pins down the behaviour of the memory and file implementations of IStream and of the exported
 * functions that create, read and write streams. Streams are held in Ko::Handle, and small helpers
 * query position and size through the interface itself, so the tests depend on its results rather
 * than on internals. Memory tests start from a few known bytes; file tests use a temporary folder
 * and release a writer before opening the same path for reading. Failures are checked both as
 * return values and, for the file tests, through the recorded Ko::Error.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Stream.h"
#include "kocore/file_stream.h"
#include "kocore/memory_stream.h"
#include "temp_folder.h"

namespace stream_tests {

Ko::Handle<IStream> MemoryStreamOver(const char* bytes, UINT count)
{
    Ko::Handle<IStream> stream;
    // EXPECT is used since the ASSERT macros return void and can't appear in a function that
    // returns a value. A failed creation is reported, and the caller still receives the handle.
    EXPECT_EQ(Ko_CreateStreamFromMemory(bytes, count, stream.ReleaseAndGetAddressOf()), S_OK);
    return stream;
}

uint64_t Position(IStream* stream)
{
    uint64_t position = 0;
    // Moving by 0 from the current position reports the position without changing it.
    EXPECT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &position), S_OK);
    return position;
}

uint64_t SizeOf(IStream* stream)
{
    STATSTG record{};
    EXPECT_EQ(stream->Stat(&record, 0), S_OK);
    return record.cbSize;
}

TEST(MemoryStream, ReadStopsAtTheEnd)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("abcd", 4);
    char out[10] = {};
    // Preset to a wrong value, so the check below proves that Read stores the count.
    ULONG read = 99;
    // Asking for 10 bytes when 4 remain is still S_OK, not S_FALSE; callers have to look at the
    // count. At the end the call succeeds again with a count of 0.
    EXPECT_EQ(stream->Read(out, 10, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(stream->Read(out, 10, &read), S_OK);
    EXPECT_EQ(read, 0u);
}

TEST(MemoryStream, WriteGrowsAndSeekChecksTheRange)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("abcd", 4);
    ASSERT_EQ(stream->Seek(2, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG written = 0;
    // Three bytes written at position 2 replace "cd" and add one more, so the size grows from 4 to
    // 5 and the position ends at 5.
    EXPECT_EQ(stream->Write("xyz", 3, &written), S_OK);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(SizeOf(stream.Get()), 5u);
    EXPECT_EQ(Position(stream.Get()), 5u);

    uint64_t position = 0;
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 4u);
    // The end itself is the last valid position. One past it, 6 in a stream of 5 bytes, is
    // refused, and so is 4 - 5 = -1 below.
    EXPECT_EQ(stream->Seek(1, STREAM_SEEK_END, &position), STG_E_INVALIDPOINTER);
    EXPECT_EQ(Position(stream.Get()), 4u);  // left where it was
    EXPECT_EQ(stream->Seek(-5, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream->Seek(6, STREAM_SEEK_SET, nullptr), STG_E_INVALIDPOINTER);
    // The known origins are 0, 1 and 2, so 3 is an invalid function and not a bad position.
    EXPECT_EQ(stream->Seek(0, 3, nullptr), STG_E_INVALIDFUNCTION);
    // Adding this offset to the size of 5 would overflow a signed 64-bit sum, so the range check
    // has to hold for such values too.
    EXPECT_EQ(stream->Seek(INT64_MAX, STREAM_SEEK_END, nullptr), STG_E_INVALIDPOINTER);

    char all[5];
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    // The count pointer may be null when the caller doesn't need it.
    stream->Read(all, 5, nullptr);
    EXPECT_EQ(std::string(all, 5), "abxyz");
}

TEST(MemoryStream, WriteFarPastThe32BitRangeIsRefused)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("ab", 2);
    stream->Seek(2, STREAM_SEEK_SET, nullptr);
    ULONG written = 7;
    // Position 2 plus 0xFFFFFFFF is 0x100000001, which would wrap to 1 in 32 bits. The refusal
    // must also come before any copying, because the source holds just one character and its
    // terminator.
    EXPECT_EQ(stream->Write("x", 0xFFFFFFFFu, &written), STG_E_MEDIUMFULL);
    EXPECT_EQ(SizeOf(stream.Get()), 2u);
}

TEST(MemoryStream, StatChangesOnlyTheSize)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("abc", 3);
    STATSTG record;
    // The filler makes a write to another field visible: the whole record is compared, and only
    // cbSize may differ from the pattern.
    std::memset(&record, 0x5A, sizeof record);
    STATSTG expected = record;
    expected.cbSize = 3;
    EXPECT_EQ(stream->Stat(&record, 0), S_OK);
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
}

TEST(MemoryStream, SetSizeGrowsWithZerosAndShrinks)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("abc", 3);
    EXPECT_EQ(stream->SetSize(6), S_OK);
    EXPECT_EQ(SizeOf(stream.Get()), 6u);
    char out[6];
    ULONG read = 0;
    stream->Read(out, 6, &read);
    // The explicit length of 6 keeps the three zero bytes, which a plain C string conversion would
    // drop. Reading from the start works without a seek because SetSize leaves the position at 0.
    EXPECT_EQ(std::string(out, read), std::string("abc\0\0\0", 6));
    EXPECT_EQ(stream->SetSize(1), S_OK);
    EXPECT_EQ(SizeOf(stream.Get()), 1u);
    EXPECT_EQ(stream->Read(out, 6, &read), S_OK);  // position is past the end now
    EXPECT_EQ(read, 0u);
}

TEST(MemoryStream, AnswersOnlyItsStreamIdentifiers)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("a", 1);
    void* out = nullptr;
    for (const GUID& iid : {IUnknown::IID, ISequentialStream::IID, IStream::IID, Vu::MemoryStreamId}) {
        // A successful query hands out a new reference, so it is released at once to keep the
        // count balanced.
        ASSERT_EQ(stream->QueryInterface(iid, &out), S_OK);
        static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(stream->QueryInterface(Ko::ObjectIdentityId, &out), E_NOINTERFACE);
    EXPECT_EQ(stream->QueryInterface(Ko::IWeakReference::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(stream->CopyTo(nullptr, 0, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream->Clone(nullptr), E_NOTIMPL);
}

TEST(StreamExports, RefuseMissingArguments)
{
    IStream* out = nullptr;
    // A null source is refused even with a count of 0.
    EXPECT_EQ(Ko_CreateStreamFromMemory(nullptr, 0, &out), E_INVALIDARG);
    EXPECT_EQ(Ko_CreateStreamFromMemory("a", 1, nullptr), E_INVALIDARG);
    Ko::IBuffer* buffer = nullptr;
    EXPECT_EQ(Ko_ReadStream(nullptr, &buffer), E_INVALIDARG);
    EXPECT_EQ(Ko_WriteStream(nullptr, "a", 1), E_INVALIDARG);
}

TEST(StreamExports, ReadStreamTakesTheRestOfAMemoryStream)
{
    Ko::Handle<IStream> stream = MemoryStreamOver("0123456789", 10);
    stream->Seek(4, STREAM_SEEK_SET, nullptr);
    Ko::Buffer rest;
    // Reading starts at the current position, so the four bytes skipped by the seek are left out
    // and six remain.
    ASSERT_EQ(Ko_ReadStream(stream.Get(), rest.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rest.GetData()), rest.GetSize()), "456789");
    // Ko_WriteStream returns the number of bytes written, not S_OK, so success here is 5.
    EXPECT_EQ(Ko_WriteStream(stream.Get(), "hello", 5), 5);
}

// The base class supplies the temporary folder and the Path and WriteFile helpers.
class FileStreams : public kotest::TempFolderTest {};

TEST_F(FileStreams, WriteThenReadBackThroughReadStream)
{
    const std::string path = Path("exact.bin");
    std::string content(65536, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    {
        // The inner scope releases the writer before the file is opened again for reading.
        Ko::Handle<IStream> writer;
        ASSERT_EQ(Vu::FileStream::Open(path.c_str(), Vu::kStreamWriteAccess, writer.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(Ko_WriteStream(writer.Get(), content.data(), static_cast<UINT>(content.size())), 65536);
    }
    Ko::Handle<IStream> reader;
    ASSERT_EQ(Vu::FileStream::Open(path.c_str(), Vu::kStreamReadAccess, reader.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(SizeOf(reader.Get()), 65536u);
    // Exactly one block: the reader stops after a second, empty read.
    Ko::Buffer all;
    ASSERT_EQ(Ko_ReadStream(reader.Get(), all.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(all.GetSize(), 65536u);
    EXPECT_EQ(std::memcmp(all.GetData(), content.data(), content.size()), 0);
    void* out = nullptr;
    // This identifier tells the two kinds of stream apart: a memory stream answers to it, a file
    // stream doesn't.
    EXPECT_EQ(reader->QueryInterface(Vu::MemoryStreamId, &out), E_NOINTERFACE);
    EXPECT_EQ(reader->SetSize(1), E_NOTIMPL);
}

TEST_F(FileStreams, SeekOrigins)
{
    const std::string path = Path("seek.bin");
    WriteFile(path, "abcdefgh");
    Ko::Handle<IStream> reader;
    ASSERT_EQ(Vu::FileStream::Open(path.c_str(), Vu::kStreamReadAccess, reader.ReleaseAndGetAddressOf()), S_OK);
    uint64_t position = 0;
    // Three back from the end of 8 bytes is position 5, where "fgh" begins.
    EXPECT_EQ(reader->Seek(-3, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 5u);
    char out[3];
    ULONG read = 0;
    reader->Read(out, 3, &read);
    EXPECT_EQ(std::string(out, read), "fgh");
    EXPECT_EQ(reader->Seek(0, 7, &position), STG_E_INVALIDFUNCTION);
}

TEST_F(FileStreams, FailingReadsAndWritesReachTheCaller)
{
    const std::string path = Path("one-way.bin");
    Ko::Handle<IStream> writer;
    ASSERT_EQ(Vu::FileStream::Open(path.c_str(), Vu::kStreamWriteAccess, writer.ReleaseAndGetAddressOf()), S_OK);
    // A marker address that is never dereferenced. Finding it unchanged afterwards shows that a
    // failed read leaves the output pointer alone.
    Ko::IBuffer* out = reinterpret_cast<Ko::IBuffer*>(0x1);
    const HRESULT read = Ko_ReadStream(writer.Get(), &out);  // a write-only handle cannot read
    // Failure codes have the top bit set and are negative as HRESULT, so this accepts whichever
    // error the system reports.
    EXPECT_LT(read, 0);
    EXPECT_EQ(out, reinterpret_cast<Ko::IBuffer*>(0x1));
    EXPECT_EQ(Ko::Error()->GetCode(), read);
    writer = nullptr;

    Ko::Handle<IStream> reader;
    ASSERT_EQ(Vu::FileStream::Open(path.c_str(), Vu::kStreamReadAccess, reader.ReleaseAndGetAddressOf()), S_OK);
    // The return value is a byte count and 0 doesn't say why nothing was written; the reason is
    // found only in the recorded error.
    EXPECT_EQ(Ko_WriteStream(reader.Get(), "abc", 3), 0);  // and a read-only one cannot write
    EXPECT_LT(Ko::Error()->GetCode(), 0);
}

TEST_F(FileStreams, OpenRefusals)
{
    IStream* out = nullptr;
    EXPECT_EQ(Vu::FileStream::Open(Path("x").c_str(), 0xC0000000u, &out), E_INVALIDARG);
    EXPECT_EQ(Vu::FileStream::Open(Path("missing").c_str(), Vu::kStreamReadAccess, &out),
              static_cast<HRESULT>(0x80070002u));
    Ko::Error error;
    // The code of the failed open is both returned and recorded, so either source gives the caller
    // the same answer.
    EXPECT_EQ(error->GetCode(), static_cast<HRESULT>(0x80070002u));
}

}  // namespace stream_tests
