/*
 * Tests the exported string functions for ownership, length and threading. A created, joined or
 * duplicated string is a counted reference that its holder gives back with Ko_FreeString, and the
 * text lasts until the last one goes. Reference strings are the exception: their header belongs to
 * the caller, so duplicating one makes a separate string.
 */
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace string_exports_test {

std::string Text(const KoString* s) { return s ? std::string(s->data, s->length) : std::string(); }

TEST(StringExports, CreateDuplicateJoinAndFree)
{
    KoString* a = nullptr;
    KoString* b = nullptr;
    ASSERT_EQ(Ko_CreateString("ab", 2, &a), S_OK);
    ASSERT_EQ(Ko_CreateString("cd", 2, &b), S_OK);
    KoString* joined = nullptr;
    ASSERT_EQ(Ko_ConcatenateString(a, b, &joined), S_OK);
    EXPECT_EQ(Text(joined), "abcd");
    EXPECT_EQ(joined->length, 4u);
    KoString* shared = nullptr;
    ASSERT_EQ(Ko_DuplicateString(joined, &shared), S_OK);
    // Duplicating hands back the same pointer with the count at 2, so one free per holder is
    // needed.
    EXPECT_EQ(shared, joined);
    EXPECT_EQ(joined->refCount, 2);
    Ko_FreeString(shared);
    EXPECT_EQ(Text(joined), "abcd");
    Ko_FreeString(joined);
    Ko_FreeString(a);
    Ko_FreeString(b);
}

TEST(StringExports, ReferenceHeadersLiveInCallerMemory)
{
    const char text[] = "abc";
    KoString header{};
    KoString* out = nullptr;
    ASSERT_EQ(Ko_CreateStringReference(text, 3, &header, &out), S_OK);
    EXPECT_EQ(out, &header);
    KoString* kept = nullptr;
    ASSERT_EQ(Ko_DuplicateString(out, &kept), S_OK);  // a keeper copies it
    EXPECT_NE(kept, &header);
    Ko_FreeString(out);  // nothing happens to the caller's header
    EXPECT_EQ(header.isReference, 1u);
    Ko_FreeString(kept);
    // With length 2 the text ends at 'c' rather than at a terminator; the string is usable, but
    // the result is S_FALSE.
    ASSERT_EQ(Ko_CreateStringReference(text, 2, &header, &out), S_FALSE);
    EXPECT_EQ(Text(out), "ab");
    Ko_FreeString(out);
}

TEST(StringExports, WideTextBecomesUtf8)
{
    KoString* out = nullptr;
    ASSERT_EQ(Ko_CreateStringW(u"hi", -1, &out), S_OK);
    // A length of -1 takes in the terminator: two characters plus the null give 3.
    EXPECT_EQ(out->length, 3u);
    EXPECT_EQ(out->data[2], '\0');
    Ko_FreeString(out);
    ASSERT_EQ(Ko_CreateStringW(u"Zürich", 6, &out), S_OK);
    // The ü takes one UTF-16 unit but two UTF-8 bytes, so 6 units become 7 bytes.
    EXPECT_EQ(Text(out), "Z\xc3\xbcrich");
    Ko_FreeString(out);
}

TEST(StringExports, RefusalsLeaveOutNull)
{
    // Starting from a non-null value shows that the refusal itself resets out.
    KoString* out = reinterpret_cast<KoString*>(0x1);
    EXPECT_EQ(Ko_CreateString(nullptr, 5, &out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Ko_ConcatenateString(nullptr, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(Ko::Error()->GetCode(), E_INVALIDARG);
}

// Many owners on many threads: duplicate, read and free one string and its
// copies; the text stays intact until the last owner lets go.
TEST(StringExports, ReferenceCountingAcrossThreads)
{
    KoString* original = nullptr;
    ASSERT_EQ(Ko_CreateString("shared between threads", 22, &original), S_OK);
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        KoString* mine = nullptr;
        // The reference is taken before the thread starts, so the worker owns one even if original
        // is freed first.
        Ko_DuplicateString(original, &mine);
        threads.emplace_back([mine, &damaged] {
            for (int i = 0; i < 2000; ++i) {
                KoString* copy = nullptr;
                Ko_DuplicateString(mine, &copy);
                KoString* joined = nullptr;
                Ko_ConcatenateString(copy, nullptr, &joined);
                if (Text(copy) != "shared between threads" || Text(joined) != Text(copy))
                    damaged.fetch_add(1);
                Ko_FreeString(joined);
                Ko_FreeString(copy);
            }
            Ko_FreeString(mine);
        });
    }
    Ko_FreeString(original);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(damaged.load(), 0);
}

}  // namespace string_exports_test
