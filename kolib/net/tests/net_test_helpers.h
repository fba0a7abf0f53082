// Shared helpers of the networking tests: bytes in and out of library
// buffers, the thread's recorded error, files, and the openssl command line.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace ko_net_test {

using Bytes = std::vector<unsigned char>;

// A null buffer reads as no bytes, so a test sees a wrong value instead of a crash.
inline Bytes BytesOf(Ko::IBuffer* buffer)
{
    if (!buffer)
        return {};
    return Bytes(buffer->GetData(), buffer->GetData() + buffer->GetSize());
}

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Two lower-case digits for each byte, the high half first: 0xAF gives 10 and 15, hence af.
inline std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// An empty result means that no error, or an error without a message, was recorded.
inline std::string RecordedMessage()
{
    Ko::Handle<Ko::IError> error;
    if (FAILED(Ko_GetError(error.ReleaseAndGetAddressOf())) || !error)
        return {};
    KoString* message = nullptr;
    if (FAILED(error->GetMessage(&message)) || !message)
        return {};
    // Copied before the library string is freed on the next line.
    std::string text(message->data, message->length);
    Ko_FreeString(message);
    return text;
}

// S_OK stands for no recorded error.
inline HRESULT RecordedCode()
{
    Ko::Handle<Ko::IError> error;
    if (FAILED(Ko_GetError(error.ReleaseAndGetAddressOf())) || !error)
        return S_OK;
    return error->GetCode();
}

// Replaces the contents of an existing file; binary mode keeps line ends as they are.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs openssl with the arguments; its output, or a test failure.
inline std::string Openssl(const std::vector<std::string>& args, const std::string& input = {})
{
    std::vector<std::string> argv{"openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const qm::test::CommandResult result = qm::test::RunCommand(argv, input);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// A library string borrowing the text (valid while the text lives).
class Text {
public:
    // The text is copied first, so a temporary may be passed; the library string then points into
    // that copy.
    explicit Text(const std::string& text) : m_text(text)
    {
        KoString* out = nullptr;
        Ko_CreateStringReference(m_text.c_str(), static_cast<UINT>(m_text.size()), &m_header, &out);
        m_pointer = out;
    }
    // A copy would hold a pointer into the other object's header and text.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text()
    {
        // Frees the string only if the library handed back something other than the header kept in
        // this object.
        if (m_pointer != &m_header)
            Ko_FreeString(m_pointer);
    }
    // Lends the pointer. It must not go to TextOf, which frees what it gets.
    operator KoString*() { return m_pointer; }

private:
    std::string m_text;
    KoString m_header{};
    KoString* m_pointer = nullptr;
};

// Takes over the string and frees it, so the pointer is dead afterwards; null gives an empty text.
inline std::string TextOf(KoString* string)
{
    std::string text = string ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

}  // namespace ko_net_test
