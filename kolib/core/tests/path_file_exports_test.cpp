/*
 * Checks the exported file functions against real files in a temporary folder: whole-file reads
 * and writes, streams, and file objects. They report failure differently: a whole-file write
 * returns 0, creating a stream returns the system error itself, and reading a file or opening a
 * file object returns E_FAIL with the cause in the error record. Null paths are refused with
 * E_INVALIDARG in all three groups.
 */
#include <string>

#include "Ko/Ko.h"
#include "temp_folder.h"

namespace path_file_exports_test {

class PathFileExports : public kotest::TempFolderTest {
protected:
    Ko::Path Of(const std::string& name) const { return Ko::Path(Path(name)); }
};

TEST_F(PathFileExports, WholeFilesWrittenAndReadBack)
{
    // The explicit length keeps the zero byte inside the text; without it the string would end at
    // "ab".
    const std::string bytes("ab\0cd", 5);
    EXPECT_EQ(Ko_WriteFile(Of("f.bin").Get(), bytes.data(), 5), 5);
    EXPECT_EQ(ReadFile(Path("f.bin")), bytes);
    EXPECT_EQ(Ko_WriteFile(Of("f.bin").Get(), "x", 1), 1);  // replaces the content
    Ko::Buffer buffer;
    ASSERT_EQ(Ko_ReadFile(Of("f.bin").Get(), buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()), "x");

    EXPECT_EQ(Ko_WriteFile(Of("no/such/folder/f").Get(), "x", 1), 0);
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(2));  // ENOENT from the missing folder
    EXPECT_EQ(Ko_ReadFile(Of("missing").Get(), buffer.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(2));
    EXPECT_TRUE(!buffer);

    // Bad arguments come back through the same value as the byte count and are not 0, so a
    // non-zero result alone does not mean success.
    EXPECT_EQ(Ko_WriteFile(nullptr, "x", 1), E_INVALIDARG);
    EXPECT_EQ(Ko_WriteFile(Of("f.bin").Get(), nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(Ko_ReadFile(nullptr, buffer.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(PathFileExports, StreamsOverFiles)
{
    IStream* stream = nullptr;
    // Each of the two bits is accepted alone below, but not both together.
    EXPECT_EQ(Ko_CreateStreamFromFile(Of("s.bin").Get(), 0xC0000000u, &stream), E_INVALIDARG);
    EXPECT_EQ(Ko_CreateStreamFromFile(Of("missing").Get(), 0x80000000u, &stream), HRESULT_FROM_WIN32(2));
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(2));
    EXPECT_EQ(stream, nullptr);

    ASSERT_EQ(Ko_CreateStreamFromFile(Of("s.bin").Get(), 0x40000000u, &stream), S_OK);
    EXPECT_EQ(Ko_WriteStream(stream, "hello", 5), 5);
    stream->Release();
    ASSERT_EQ(Ko_CreateStreamFromFile(Of("s.bin").Get(), 0x80000000u, &stream), S_OK);
    Ko::Buffer read;
    ASSERT_EQ(Ko_ReadStream(stream, read.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), read.GetSize()), "hello");
    stream->Release();
    EXPECT_EQ(Ko_CreateStreamFromFile(nullptr, 0x80000000u, &stream), E_INVALIDARG);
}

TEST_F(PathFileExports, FileObjects)
{
    Ko::Handle<Ko::IFile> file;
    ASSERT_EQ(Ko_OpenFile(Of("o.bin").Get(), Ko::FileOpenReadWrite, file.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(file->Write("abc", 3), 3u);
    // Drops the file object before the file is opened again; appending then starts at position 3,
    // behind "abc".
    file = nullptr;
    ASSERT_EQ(Ko_OpenFile(Of("o.bin").Get(), Ko::FileOpenAppend, file.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(file->GetPosition(), 3u);
    file = nullptr;
    EXPECT_EQ(Ko_OpenFile(Of("missing").Get(), 0, file.ReleaseAndGetAddressOf()), E_FAIL);
    // This is the bare number 2, where the functions above record HRESULT_FROM_WIN32(2).
    EXPECT_EQ(Ko::Error()->GetCode(), 2);  // the file object records the system error number
    EXPECT_EQ(Ko_OpenFile(nullptr, 0, file.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

}  // namespace path_file_exports_test
