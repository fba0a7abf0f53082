/*
 * Checks the byte layout of the search criteria struct and the matching of title and class
 * patterns against a window's texts. The matching rules live in a table of cases, and one
 * parameterized test runs once per row.
 */
#include "utility_ui/window_search_criteria.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace window_search_criteria_test {

TEST(WindowCriteria, KeepsItsLayout)
{
    // Consecutive text fields start 128 bytes apart: 8 + 128 = 136, then 264, 392 and 520. The
    // first number follows the last text, and the second comes 4 bytes later.
    EXPECT_EQ(offsetof(tagOSPWindowCriteria, title), 8u);
    EXPECT_EQ(offsetof(tagOSPWindowCriteria, className), 136u);
    EXPECT_EQ(offsetof(tagOSPWindowCriteria, childTitle), 264u);
    EXPECT_EQ(offsetof(tagOSPWindowCriteria, childClassName), 392u);
    EXPECT_EQ(offsetof(tagOSPWindowCriteria, childId), 520u);
    EXPECT_EQ(offsetof(tagOSPWindowCriteria, controlType), 524u);
}

struct MatchCase {
    const char* titlePattern;
    const char* classPattern;
    const char* title;
    const char* className;
    BOOL expected;
};

class MatchTitleAndClass : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTitleAndClass, Matches)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(OSPMatchTitleAndClass(c.titlePattern, c.classPattern, c.title, c.className), c.expected)
        << c.titlePattern << " / " << c.classPattern;
}

// A pattern matches as a substring regardless of case, and both given patterns must fit. Two empty
// or null patterns match nothing. "ÄRZTE" finds "ärzte", so case folding covers umlauts too.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchTitleAndClass,
    ::testing::Values(MatchCase{"", "", "Viewer", "Dialog", FALSE},
                      MatchCase{nullptr, nullptr, "Viewer", "Dialog", FALSE},
                      MatchCase{"view", "", "Image Viewer", "Dialog", TRUE},
                      MatchCase{"", "DIAL", "Image Viewer", "QDialog", TRUE},
                      MatchCase{"viewer", "dialog", "Image Viewer", "Frame", FALSE},
                      MatchCase{"viewer", "", "", "Dialog", FALSE},
                      MatchCase{"", "x", "Viewer", "", FALSE},
                      MatchCase{"ÄRZTE", "", "Liste der ärzte", "", TRUE}));

}  // namespace window_search_criteria_test
