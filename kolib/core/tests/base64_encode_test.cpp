// Base64 encoding: the RFC 4648 test vectors, agreement with coreutils'
// base64 on binary data of every padding length, and the way back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "Ko/Ko.h"
#include "temp_folder.h"

namespace base64_encode_test {

// The checks here are EXPECT because gtest's ASSERT macros return without a value, which a
// function returning a string cannot do.
std::string Encode(const std::string& bytes)
{
    KoString* text = nullptr;
    EXPECT_EQ(Ko_Base64Encode(bytes.data(), static_cast<UINT>(bytes.size()), &text), S_OK);
    const Ko::String held = Ko::String::Attach(text);
    EXPECT_TRUE(!!held) << "an empty input still gives a string";
    return held.ToStdString();
}

TEST(Base64Encode, Rfc4648Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors)
        EXPECT_EQ(Encode(bytes), text) << bytes;
    // The bits of FB FF BF split into the six-bit groups 62, 63, 62, 63, hence "+/+/".
    EXPECT_EQ(Encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");  // the last two letters of the alphabet
}

class Base64Coreutils : public kotest::TempFolderTest {};

TEST_F(Base64Coreutils, AgreesWithBase64OnRandomBytesAndDecodesBack)
{
    // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(20261217);
    // 57, 58 and 59 leave remainders 0, 1 and 2 when divided by 3, so each padding form occurs; 57
    // bytes also fill one 76-character line, where the tool would wrap without -w0.
    for (size_t length : {1u, 2u, 3u, 4u, 5u, 57u, 58u, 59u, 1000u, 65537u}) {
        SCOPED_TRACE(length);
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        const std::string file = Path("data.bin");
        WriteFile(file, bytes);
        FILE* tool = popen(("base64 -w0 '" + file + "'").c_str(), "r");
        ASSERT_NE(tool, nullptr);
        std::string expected;
        char chunk[4096];
        size_t got = 0;
        while ((got = fread(chunk, 1, sizeof chunk, tool)) > 0)
            expected.append(chunk, got);
        // popen succeeds even when the shell cannot find the command; the exit status is what
        // tells a missing or failing tool from a wrong encoding.
        ASSERT_EQ(pclose(tool), 0);
        const std::string text = Encode(bytes);
        EXPECT_EQ(text, expected);

        Ko::Buffer decoded;
        ASSERT_EQ(Ko_Base64Decode(text.data(), static_cast<UINT>(text.size()), decoded.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.GetData()), decoded.GetSize()), bytes);
    }
}

}  // namespace base64_encode_test
