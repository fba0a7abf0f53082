/*
 * Checks the text getter and the identifier functions with tables of cases and fixed paths,
 * without loading a plug-in. The text cases cover fitting, cut, empty and null texts; the
 * identifier cases cover both separators, negative character codes and the carry into the upper 32
 * bits.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plugin_frame/identifier.h"
#include "plugin_frame/text_getter.h"

namespace qm::plugin_frame {
namespace {

TEST(PluginTextGetter, CopiesWhatFitsAndAnswersTheWholeLength)
{
    struct Case {
        const char* text;
        int size;
        const char* copied;  // null: the buffer stays untouched
    } cases[] = {
        {"Orvane IO Filter!", 5, "Orva"},
        {"Orvane IO Filter!", 18, "Orvane IO Filter!"},
        {"Orvane IO Filter!", 100, "Orvane IO Filter!"},
        {"Orvane IO Filter!", 1, ""},
        {"Orvane IO Filter!", 0, nullptr},
        {"Orvane IO Filter!", -3, nullptr},
        {"", 8, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        char buffer[128];
        // The filler makes stray writes visible: after a cut copy of "Orva" the terminator is at
        // index 4, and index 5 must still hold 'x'.
        std::memset(buffer, 'x', sizeof buffer);
        const int answer = CopyTextToBuffer(c.text, buffer, c.size);
        EXPECT_EQ(answer, static_cast<int>(c.text ? std::strlen(c.text) : 0) + 1) << c.size;
        if (c.copied) {
            EXPECT_STREQ(buffer, c.copied) << c.size;
            EXPECT_EQ(buffer[std::strlen(c.copied) + 1], 'x') << "wrote past the terminator";
        } else {
            EXPECT_EQ(buffer[0], 'x') << "wrote into a buffer of size " << c.size;
        }
    }
    // The sizing call: no buffer, yet the answer is 17 characters plus the terminator.
    EXPECT_EQ(CopyTextToBuffer("Orvane IO Filter!", nullptr, 50), 18);
}

TEST(PluginIdentifier, AddsTheSignedCharacterSumOfTheFileNameWithCarry)
{
    struct Case {
        uint64_t base;
        const char* path;
        uint64_t expected;
    } cases[] = {
        // 'A' + 'b' = 65 + 98.
        {100, "/opt/Bin/Ab", 263},
        {100, "C:\\Program Files\\Bin\\Ab", 263},
        {100, "", 100},
        {100, "/folder/", 100},
        // 0xE9 counts as -23.
        {100, "\xE9", 100 + 0xFFFFFFE9ull},
        // The unsigned 32-bit sum carries into the upper half.
        {0x00000000FFFFFFFFull, "a", 0x0000000100000060ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameIdentifier(c.base, c.path), c.expected) << c.path;

    // Summed with plain char, which matches the signed 8-bit sum on every platform because the
    // name is pure ASCII.
    int32_t sum = 0;
    for (const char* p = "OrvaneIOFilter.IADLL"; *p; ++p)
        sum += *p;
    EXPECT_EQ(FileNameIdentifier(0xCFEE7600DFD4E810ull, "/x/OrvaneIOFilter.IADLL"),
              0xCFEE7600DFD4E810ull + static_cast<uint32_t>(sum));
}

// Both separators end the folder part, letter case is kept, and a name without a dot is its own
// base name.
TEST(PluginIdentifier, NamesFromTheModulePath)
{
    EXPECT_STREQ(ModuleFileName("/data/Bin/OrvaneIOFilter.IADLL"), "OrvaneIOFilter.IADLL");
    EXPECT_STREQ(ModuleBaseName("/data/Bin/OrvaneIOFilter.IADLL"), "OrvaneIOFilter");
    EXPECT_STREQ(ModuleBaseName("D:\\Bin\\orvaneendofilter.IADLL"), "orvaneendofilter");
    EXPECT_STREQ(ModuleBaseName("/data/Bin/plain"), "plain");
}

}  // namespace
}  // namespace qm::plugin_frame
