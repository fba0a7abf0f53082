/*
 * Checks a database value whose storage holds either a fixed-size number or the address of a heap
 * block with variable-length bytes. A value goes through init, then assign or a direct write to
 * its storage, then release, and its type decides whether the storage may be treated as an
 * address. Tests that make a block release it themselves before they return. The last test runs in
 * child processes, because it limits the memory of the whole process.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "database_value.h"

namespace database_value_test {

using ko::sql::value;
using ko::sql::value_type;

value Fresh(value_type type)
{
    value v;
    std::memset(&v, 0xCD, sizeof v);  // init must not rely on zeroed memory
    v.init(static_cast<int32_t>(type));
    return v;
}

// The length comes from size, not from a NUL, so embedded NULs are kept. Call it only once a block
// exists.
std::string Stored(const value& v)
{
    return std::string(v.block(), v.size);
}

// The type is a raw integer so that codes outside the enumeration, such as 99 and -1, can be
// passed to init; they get size 0.
struct InitCase {
    int32_t type;
    uint32_t size;
};

class DatabaseValueInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(DatabaseValueInit, IsNullWithTheFixedSizeAndZeroStorage)
{
    value v;
    std::memset(&v, 0xCD, sizeof v);
    value& result = v.init(GetParam().type);
    EXPECT_EQ(&result, &v);
    EXPECT_EQ(v.type, GetParam().type);
    EXPECT_EQ(v.null, 1);
    EXPECT_EQ(v.size, GetParam().size);
    for (unsigned char byte : v.storage)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(v.block(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryCode, DatabaseValueInit,
                         ::testing::Values(InitCase{0, 0}, InitCase{1, 0}, InitCase{2, 0}, InitCase{3, 0},
                                           InitCase{4, 1}, InitCase{5, 1}, InitCase{6, 2}, InitCase{7, 4},
                                           InitCase{8, 8}, InitCase{9, 4}, InitCase{10, 8}, InitCase{11, 0},
                                           InitCase{12, 0}, InitCase{13, 0}, InitCase{14, 16}, InitCase{15, 0},
                                           InitCase{99, 0}, InitCase{-1, 0}));

TEST(DatabaseValue, StoringGrowsTheBlockOnlyWhenTheStoredSizeIsSmaller)
{
    value v = Fresh(value_type::text);
    v.assign("hello", 5);
    char* first = v.block();
    ASSERT_NE(first, nullptr);
    // Five bytes plus the NUL need 6. The allocator may round up, hence "at least".
    EXPECT_GE(malloc_usable_size(first), 6u);
    EXPECT_EQ(v.null, 0);
    EXPECT_EQ(v.size, 5u);
    EXPECT_EQ(Stored(v), "hello");
    EXPECT_EQ(first[5], '\0');

    v.assign("abc", 3);
    EXPECT_EQ(v.block(), first) << "a block large enough is kept";
    EXPECT_EQ(v.size, 3u);
    EXPECT_EQ(std::memcmp(v.block(), "abc\0", 4), 0);

    // Five bytes exceed the stored size of 3, though the first block had room for them. The block
    // may therefore be replaced, and only the contents are compared.
    v.assign("world", 5);
    EXPECT_EQ(v.size, 5u);
    EXPECT_EQ(std::memcmp(v.block(), "world\0", 6), 0);

    v.assign("a longer text than before", 25);
    EXPECT_EQ(Stored(v), "a longer text than before");
    EXPECT_EQ(v.block()[25], '\0');
    v.release();
}

TEST(DatabaseValue, BinaryBytesAreKeptExactlyWithATrailingNul)
{
    const unsigned char bytes[] = {0x00, 0x01, 0x00, 0xFF, 0x80};
    value v = Fresh(value_type::binary);
    v.assign(bytes, sizeof bytes);
    ASSERT_NE(v.block(), nullptr);
    EXPECT_EQ(v.size, sizeof bytes);
    EXPECT_EQ(std::memcmp(v.block(), bytes, sizeof bytes), 0);
    EXPECT_EQ(v.block()[sizeof bytes], '\0');
    v.release();
}

TEST(DatabaseValue, StoringNothingIntoAFreshValueMakesNoBlock)
{
    value v = Fresh(value_type::text);
    v.assign(nullptr, 0);
    EXPECT_EQ(v.block(), nullptr);
    EXPECT_EQ(v.size, 0u);
    // Storing zero bytes still clears the null flag: an empty text is not SQL NULL, even without a
    // block.
    EXPECT_EQ(v.null, 0);
}

TEST(DatabaseValue, StoringNothingAfterBytesKeepsTheBlockAsAnEmptyText)
{
    value v = Fresh(value_type::text);
    v.assign("abc", 3);
    char* block = v.block();
    v.null = 1;  // as a fetch of SQL NULL leaves it
    v.assign("", 0);
    EXPECT_EQ(v.block(), block);
    EXPECT_EQ(v.size, 0u);
    EXPECT_EQ(v.null, 0);
    EXPECT_EQ(block[0], '\0');
    v.release();
}

TEST(DatabaseValue, ReleaseFreesTheBlockOnceAndForgetsIt)
{
    for (value_type type : {value_type::text, value_type::wide_text, value_type::binary}) {
        value v = Fresh(type);
        // The value takes over this block and release frees it, so it has to come from malloc.
        v.set_block(std::malloc(8));
        v.size = 4;
        v.release();
        EXPECT_EQ(v.block(), nullptr);
        EXPECT_EQ(v.size, 0u);
        v.release();  // a second release has nothing left to free
    }
}

TEST(DatabaseValue, ReleaseNeverTakesAFixedSizeValueForAnAddress)
{
    for (int32_t type = 0; type <= 15; ++type) {
        value v;
        v.init(type);
        v.release();  // a fresh value frees nothing
        EXPECT_EQ(v.type, type);
    }
    // The number fills all 8 bytes that would hold an address in a text value. Release must go by
    // the type, or it would pass this number to free.
    value number = Fresh(value_type::int64);
    const int64_t stored = 0x1122334455667788;
    std::memcpy(number.storage, &stored, sizeof stored);
    number.null = 0;
    number.release();
    int64_t after = 0;
    std::memcpy(&after, number.storage, sizeof after);
    EXPECT_EQ(after, stored);
    EXPECT_EQ(number.size, 8u);
}

TEST(DatabaseValue, BytesAreRefusedByFixedSizeValues)
{
    value number = Fresh(value_type::int32);
    const int32_t stored = 0x7F00FF01;
    std::memcpy(number.storage, &stored, sizeof stored);
    // The refusal has to come before any write, since the number's bytes and size are compared
    // afterwards.
    EXPECT_THROW(number.assign("abcdef", 6), std::invalid_argument);
    int32_t after = 0;
    std::memcpy(&after, number.storage, sizeof after);
    EXPECT_EQ(after, stored);
    EXPECT_EQ(number.size, 4u);
}

// The address space is capped in a child process so the block cannot grow.
void ExhaustedGrowthKeepsTheValue(uint32_t length)
{
    value v = Fresh(value_type::text);
    // This block is made before the cap, so the later failure can only concern growth.
    v.assign("abc", 3);
    char* block = v.block();

    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first field of statm is the current address space in pages. 256 MiB on top leaves room
    // for small allocations, but not for the nearly 2 GiB or 4 GiB requested.
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
    rlimit limit{cap, cap};
    // Exit code 2 tells a cap that could not be set from a failed check, which gives 1.
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    bool raised = false;
    try {
        // The source is far shorter than the length claimed, so copying before the allocation
        // succeeds would read past its end.
        v.assign("small source", length);  // must fail before any byte is copied
    } catch (const std::bad_alloc&) {
        raised = true;
    }
    const bool unchanged = v.block() == block && v.size == 3 && v.null == 0 && std::memcmp(block, "abc\0", 4) == 0;
    std::_Exit(raised && unchanged ? 0 : 1);
}

TEST(DatabaseValueDeathTest, ExhaustedMemoryRaisesAndKeepsThePreviousContents)
{
    // This style runs the test program afresh for each child instead of continuing from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExhaustedGrowthKeepsTheValue(0x7FFFFFFF), ::testing::ExitedWithCode(0), "");
    // The longest length still gets room for its NUL rather than a block one
    // byte short.
    EXPECT_EXIT(ExhaustedGrowthKeepsTheValue(0xFFFFFFFFu), ::testing::ExitedWithCode(0), "");
}

}  // namespace database_value_test
