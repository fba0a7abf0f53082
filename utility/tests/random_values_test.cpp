/*
 * Tests the random helpers, which draw from one shared sequence that OSPSeedRandom restarts. Each
 * test seeds first, so its draws do not depend on which tests ran before. Ranges are checked on
 * every draw, frequencies only within a tolerance over many draws.
 */
#include "utility/random_values.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

namespace random_values_test {

TEST(RandomValues, SeedRestartsTheSequenceWithinTheRunTimeRange)
{
    OSPSeedRandom(42);
    int first[20];
    for (int& value : first) {
        value = OSPRandomNext();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, OSP_RAND_MAX);
    }
    OSPSeedRandom(42);
    for (int value : first)
        EXPECT_EQ(OSPRandomNext(), value);
}

TEST(RandomValues, ValueStaysBetweenTheBoundsAndReachesBoth)
{
    OSPSeedRandom(7);
    // The limits start outside the range on the wrong sides, so the first draw replaces both.
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 200000; ++i) {
        double value = OSPRandomValue(-128, 127);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_EQ(low, -128.0);
    EXPECT_EQ(high, 127.0);
}

TEST(RandomValues, IntegerDrawsTheEndsHalfAsOften)
{
    OSPSeedRandom(3);
    std::map<UINT, int> counts;
    // The result behaves like a value between 0 and 2 rounded to the nearest integer: 0 and 2 each
    // collect half a unit and 1 a whole one. That makes about 75000, 150000 and 75000 draws.
    for (int i = 0; i < 300000; ++i)
        ++counts[OSPRandomInteger(0, 2)];
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_NEAR(counts[1] / static_cast<double>(counts[0]), 2.0, 0.1);
    EXPECT_NEAR(counts[1] / static_cast<double>(counts[2]), 2.0, 0.1);
}

TEST(RandomValues, CharactersAreDigitsAndLettersOfTheAskedCase)
{
    OSPSeedRandom(11);
    int digits = 0, lower = 0, upper = 0;
    for (int i = 0; i < 20000; ++i) {
        // Digit or letter is an even choice, and letters then split evenly by case.
        char ch = OSPRandomCharacter(FALSE);
        digits += std::isdigit(static_cast<unsigned char>(ch)) != 0;
        lower += std::islower(static_cast<unsigned char>(ch)) != 0;
        upper += std::isupper(static_cast<unsigned char>(ch)) != 0;
    }
    EXPECT_EQ(digits + lower + upper, 20000);
    EXPECT_NEAR(digits / 20000.0, 0.5, 0.03);
    EXPECT_NEAR(lower / 20000.0, 0.25, 0.03);
    for (int i = 0; i < 5000; ++i) {
        char ch = OSPRandomCharacter(TRUE);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || std::isupper(static_cast<unsigned char>(ch)))
            << ch;
    }
}

TEST(RandomValues, CharacterFromTextPicksOnlyItsCharacters)
{
    OSPSeedRandom(5);
    EXPECT_EQ(OSPRandomCharacterFrom("q"), 'q');
    std::set<char> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(OSPRandomCharacterFrom("abc"));
    EXPECT_EQ(seen, (std::set<char>{'a', 'b', 'c'}));
    // An empty text has nothing to pick from, so the draw falls back to digits and upper-case
    // letters.
    char fromEmpty = OSPRandomCharacterFrom("");
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(fromEmpty)) ||
                std::isupper(static_cast<unsigned char>(fromEmpty)));
}

}  // namespace random_values_test
