#include <gtest/gtest.h>

#include <string>

#include "hash_name.h"

namespace hash_name_test {

// FNV-1a written out byte by byte, as a check on the folding rule.
uint32_t Fnv1a(const std::string& bytes)
{
    uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

TEST(HashName, FoldsCaseAndSkipsEverythingButLettersAndDigits)
{
    EXPECT_EQ(ko::hash_name(""), 0x811C9DC5u);
    EXPECT_EQ(ko::hash_name("http"), Fnv1a("http"));
    for (const char* same : {"HTTP", "Http", "h-t-t-p", "h.t.t.p", " http ", "ht\xC3\xA9tp"})
        EXPECT_EQ(ko::hash_name(same), ko::hash_name("http")) << same;
    EXPECT_NE(ko::hash_name("pop3"), ko::hash_name("pop3s"));
    EXPECT_NE(ko::hash_name("http2"), ko::hash_name("http"));
    EXPECT_EQ(ko::hash_name("ISO_IR 100"), Fnv1a("isoir100"));
    // Known FNV-1a value of "a".
    EXPECT_EQ(ko::hash_name("A"), 0xE40C292Cu);
}

TEST(HashName, StopsAtTheGivenEnd)
{
    const char text[] = "GMTX";
    EXPECT_EQ(ko::hash_name(text, text + 3), ko::hash_name("gmt"));
}

}  // namespace hash_name_test
