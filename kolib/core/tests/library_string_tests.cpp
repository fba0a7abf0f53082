/*
 * Exercises the C functions for library strings: creating, referring to, duplicating, joining,
 * converting and freeing them. An owned string counts its owners and is zeroed at the last
 * release, whereas a reference header points at the caller's text and is not counted. Success,
 * refusal and the value left in the out pointer are checked together, since they differ between
 * functions. Null text and empty text are kept apart throughout. The last test shares one string
 * between threads.
 */
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "kocore/strings.h"
#include "kocore/wipe_observer.h"

namespace library_string_tests {

std::string Text(const KoString* s) { return std::string(Vu::StringView(s)); }

HRESULT RecordedCode()
{
    Ko::Error error;
    return error->GetCode();
}

TEST(LibraryString, CreateFromNullText)
{
    // A value that is not null, so the checks below show that the function itself writes null to
    // the out pointer.
    KoString* out = reinterpret_cast<KoString*>(0x1);
    EXPECT_EQ(Ko_CreateString(nullptr, 0, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<KoString*>(0x1);
    // Null text is accepted with length 0 alone. With any other length the call fails, and it
    // still clears the out pointer.
    EXPECT_EQ(Ko_CreateString(nullptr, 5, &out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(RecordedCode(), E_POINTER);
    EXPECT_EQ(Ko_CreateString("x", 1, nullptr), E_INVALIDARG);
}

TEST(LibraryString, OwnedLayoutEmptyAndEmbeddedNul)
{
    KoString* empty = nullptr;
    // Text that is present but taken with length 0 gives a real, empty object, where null text
    // gives a null string.
    ASSERT_EQ(Ko_CreateString("abc", 0, &empty), S_OK);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0u);
    EXPECT_EQ(empty->data[0], '\0');
    EXPECT_EQ(empty->isReference, 0u);
    EXPECT_EQ(empty->refCount, 1);
    EXPECT_EQ(empty->data, reinterpret_cast<char*>(empty + 1));  // bytes follow the header
    Ko_FreeString(empty);

    // The byte after the three copied ones is 'z', so a NUL at index 3 must have been added by the
    // function. The NUL in the middle counts as text.
    const char bytes[] = {'a', '\0', 'b', 'z'};
    KoString* s = nullptr;
    ASSERT_EQ(Ko_CreateString(bytes, 3, &s), S_OK);
    EXPECT_EQ(s->length, 3u);
    // memcmp, because a string comparison would stop at the NUL in the middle.
    EXPECT_EQ(std::memcmp(s->data, "a\0b", 3), 0);
    EXPECT_EQ(s->data[3], '\0');
    Ko_FreeString(s);
}

TEST(LibraryString, AllocLeavesRoomAndTerminator)
{
    KoString* s = reinterpret_cast<KoString*>(0x1);
    // The length excludes the terminator, so all four bytes may be filled and the NUL at index 4
    // stays in place.
    ASSERT_EQ(Ko_AllocString(4, &s), S_OK);
    EXPECT_EQ(s->length, 4u);
    EXPECT_EQ(s->data[4], '\0');
    std::memcpy(s->data, "wxyz", 4);
    EXPECT_EQ(Text(s), "wxyz");
    Ko_FreeString(s);
    EXPECT_EQ(Ko_AllocString(1, nullptr), E_INVALIDARG);
}

TEST(LibraryString, ReferenceHeaderOverTerminatedText)
{
    const char text[] = "abc";
    KoString header{};
    KoString* out = nullptr;
    // text[3] is the literal's NUL, so the header can point straight at the caller's text. Nothing
    // is copied, and the count stays 0.
    ASSERT_EQ(Ko_CreateStringReference(text, 3, &header, &out), S_OK);
    EXPECT_EQ(out, &header);
    EXPECT_EQ(header.data, text);
    EXPECT_EQ(header.isReference, 1u);
    EXPECT_EQ(header.refCount, 0);

    // The byte after two is 'c', not NUL: an owned copy instead.
    ASSERT_EQ(Ko_CreateStringReference(text, 2, &header, &out), S_FALSE);
    EXPECT_NE(out, &header);
    EXPECT_EQ(out->isReference, 0u);
    EXPECT_EQ(Text(out), "ab");
    // S_FALSE means that the result is owned, so unlike the header it must be freed.
    Ko_FreeString(out);
}

TEST(LibraryString, ReferenceHeaderRefusals)
{
    KoString header{};
    KoString* out = reinterpret_cast<KoString*>(0x1);
    EXPECT_EQ(Ko_CreateStringReference(nullptr, 0, &header, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Ko_CreateStringReference(nullptr, 2, &header, &out), E_POINTER);
    EXPECT_EQ(Ko_CreateStringReference("a", 1, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(Ko_CreateStringReference("a", 1, &header, nullptr), E_INVALIDARG);
}

TEST(LibraryString, DuplicateSharesOwnedAndCopiesReferences)
{
    KoString* owned = nullptr;
    ASSERT_EQ(Ko_CreateString("shared", 6, &owned), S_OK);
    KoString* again = nullptr;
    ASSERT_EQ(Ko_DuplicateString(owned, &again), S_OK);
    EXPECT_EQ(again, owned);
    // Duplicating an owned string adds an owner to the same object, and each owner frees it once.
    EXPECT_EQ(owned->refCount, 2);
    Ko_FreeString(again);
    EXPECT_EQ(Text(owned), "shared");  // one owner left, still readable
    Ko_FreeString(owned);

    const char text[] = "ref";
    KoString header{};
    KoString* reference = nullptr;
    ASSERT_EQ(Ko_CreateStringReference(text, 3, &header, &reference), S_OK);
    KoString* copy = nullptr;
    // The header and its text belong to the caller and may vanish before the duplicate does, so a
    // reference is copied rather than shared.
    ASSERT_EQ(Ko_DuplicateString(reference, &copy), S_OK);
    EXPECT_NE(copy, &header);
    EXPECT_EQ(Text(copy), "ref");
    Ko_FreeString(copy);
    EXPECT_EQ(header.data, text);  // caller's header untouched
    EXPECT_EQ(header.refCount, 0);
    EXPECT_EQ(header.isReference, 1u);

    KoString* none = reinterpret_cast<KoString*>(0x1);
    EXPECT_EQ(Ko_DuplicateString(nullptr, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Ko_DuplicateString(owned, nullptr), E_INVALIDARG);
}

TEST(LibraryString, FreeIgnoresNullAndReferenceHeaders)
{
    const char text[] = "keep";
    KoString header{};
    KoString* reference = nullptr;
    ASSERT_EQ(Ko_CreateStringReference(text, 4, &header, &reference), S_OK);
    // Freeing a reference does nothing, so callers can free any string without knowing its kind.
    Ko_FreeString(reference);
    Ko_FreeString(nullptr);
    EXPECT_EQ(header.refCount, 0);
    EXPECT_STREQ(text, "keep");
}

// Global because the observer below captures nothing. Each entry is a copy of the bytes passed to
// one call.
std::vector<std::string> g_wiped;

TEST(LibraryString, LastReleaseZeroesTheText)
{
    g_wiped.clear();
    Vu::SetWipeObserver([](const void* bytes, std::size_t count) {
        // Copied at once, because the storage is about to be freed. Finding zeros in the copy
        // shows that the observer is called after the wipe.
        g_wiped.emplace_back(static_cast<const char*>(bytes), count);
    });
    KoString* s = nullptr;
    ASSERT_EQ(Ko_CreateString("secret", 6, &s), S_OK);
    KoString* second = nullptr;
    Ko_DuplicateString(s, &second);
    Ko_FreeString(s);
    // One owner is left, so the text must not have been wiped yet.
    EXPECT_TRUE(g_wiped.empty());
    Ko_FreeString(second);
    // Removed before the assertion that can end the test, so that no later test runs with it.
    Vu::SetWipeObserver(nullptr);
    ASSERT_EQ(g_wiped.size(), 1u);
    // The wipe covers the six bytes of text, the string's length without its terminator.
    EXPECT_EQ(g_wiped[0], std::string(6, '\0'));
}

// A null member stands for a null string and "" for an empty object; the two take different paths
// through Make.
struct JoinCase {
    const char* first;
    const char* second;
    const char* joined;
};

// Null text gives a null string. The length comes from strlen, so text with a NUL inside would be
// cut there.
KoString* Make(const char* text)
{
    KoString* s = nullptr;
    if (text)
        Ko_CreateString(text, static_cast<UINT>(std::strlen(text)), &s);
    return s;
}

class Concatenate : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Concatenate, JoinsTheBytes)
{
    const JoinCase& c = GetParam();
    KoString* first = Make(c.first);
    KoString* second = Make(c.second);
    KoString* out = nullptr;
    ASSERT_EQ(Ko_ConcatenateString(first, second, &out), S_OK);
    ASSERT_NE(out, nullptr);
    // The result is a new object even when the other side is null or empty, so all three strings
    // are freed separately.
    EXPECT_NE(out, first);
    EXPECT_NE(out, second);
    EXPECT_EQ(Text(out), c.joined);
    EXPECT_EQ(out->data[out->length], '\0');
    Ko_FreeString(out);
    Ko_FreeString(first);
    Ko_FreeString(second);
}

// Null with null is absent here because it is refused; ConcatenateRefusals covers it.
INSTANTIATE_TEST_SUITE_P(Cases, Concatenate,
                         ::testing::Values(JoinCase{"ab", "cd", "abcd"}, JoinCase{nullptr, "x", "x"},
                                           JoinCase{"y", nullptr, "y"}, JoinCase{"", "", ""},
                                           JoinCase{"", "z", "z"}));

TEST(LibraryString, ConcatenateRefusals)
{
    KoString* out = reinterpret_cast<KoString*>(0x1);
    EXPECT_EQ(Ko_ConcatenateString(nullptr, nullptr, &out), E_INVALIDARG);
    // This refusal leaves the out pointer as it was, unlike Ko_CreateString, which sets it to
    // null.
    EXPECT_EQ(out, reinterpret_cast<KoString*>(0x1));
    KoString* a = Make("a");
    EXPECT_EQ(Ko_ConcatenateString(a, a, nullptr), E_INVALIDARG);
    Ko_FreeString(a);
}

// The count is in UTF-16 units, not characters. A count of -1 takes the text up to and including
// its terminator, so u"hi" becomes three bytes, the last one NUL.
struct WideCase {
    std::u16string text;
    INT count;
    std::string utf8;
};

class FromUtf16 : public ::testing::TestWithParam<WideCase> {};

TEST_P(FromUtf16, ConvertsToUtf8)
{
    const WideCase& c = GetParam();
    KoString* out = nullptr;
    ASSERT_EQ(Ko_CreateStringW(c.text.c_str(), c.count, &out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Text(out), c.utf8);
    EXPECT_EQ(out->data[out->length], '\0');
    Ko_FreeString(out);
}

// U+00E9 takes two bytes in UTF-8 and U+20AC three, so two units become five bytes. U+1F600 is a
// surrogate pair: two units for one character of four bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromUtf16,
    ::testing::Values(WideCase{u"", 0, ""}, WideCase{u"hi", -1, std::string("hi\0", 3)},
                      WideCase{u"hi there", 2, "hi"}, WideCase{u"\u00e9\u20ac", 2, "\xc3\xa9\xe2\x82\xac"},
                      WideCase{u"\U0001F600", 2, "\xf0\x9f\x98\x80"},
                      // A lone surrogate becomes U+FFFD, as the system conversion does.
                      WideCase{std::u16string(1, char16_t(0xD800)), 1, "\xef\xbf\xbd"}));

TEST(LibraryString, FromUtf16Refusals)
{
    KoString* out = reinterpret_cast<KoString*>(0x1);
    EXPECT_EQ(Ko_CreateStringW(nullptr, 0, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Ko_CreateStringW(nullptr, 3, &out), E_POINTER);
    EXPECT_EQ(Ko_CreateStringW(u"x", 1, nullptr), E_INVALIDARG);
}

// Owners on several threads duplicate and release one string; the text stays
// intact until the very last release.
TEST(LibraryString, ReferenceCountingAcrossThreads)
{
    KoString* s = Make("concurrent text");
    std::vector<std::thread> threads;
    std::atomic<int> damaged{0};
    for (int t = 0; t < 4; ++t) {
        // The thread's reference is taken here, before the thread starts, so the string cannot end
        // before the thread gets to it.
        KoString* mine = nullptr;
        Ko_DuplicateString(s, &mine);
        threads.emplace_back([mine, &damaged] {
            for (int i = 0; i < 2000; ++i) {
                KoString* copy = nullptr;
                Ko_DuplicateString(mine, &copy);
                if (Text(copy) != "concurrent text")
                    damaged.fetch_add(1);
                Ko_FreeString(copy);
            }
            // Whichever owner comes last ends the string, on whatever thread it happens to run.
            Ko_FreeString(mine);
        });
    }
    // May run while the threads are still working, because each of them holds a reference of its
    // own.
    Ko_FreeString(s);
    for (auto& t : threads)
        t.join();
    // Read after all threads are joined, so every comparison has been counted.
    EXPECT_EQ(damaged.load(), 0);
}

}  // namespace library_string_tests
