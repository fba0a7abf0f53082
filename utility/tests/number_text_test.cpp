#include "utility/number_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace number_text_test {

TEST(NumberText, Thousands)
{
    struct Case {
        DWORD number;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {100000, "100,000"},
        {1000000, "1,000,000"}, {4294967295u, "4,294,967,295"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OSPFormatThousands(c.number), c.text) << c.number;
}

TEST(NumberText, ThousandsSigned)
{
    EXPECT_STREQ(OSPFormatThousandsSigned(0), "0");
    EXPECT_STREQ(OSPFormatThousandsSigned(-1), "-1");
    EXPECT_STREQ(OSPFormatThousandsSigned(-1234), "-1,234");
    EXPECT_STREQ(OSPFormatThousandsSigned(INT_MAX), "2,147,483,647");
    EXPECT_STREQ(OSPFormatThousandsSigned(INT_MIN), "-2,147,483,648");
}

TEST(NumberText, StringOrNull)
{
    CString empty;
    CString text("abc");
    EXPECT_FALSE(OSPHasStringText(empty));
    EXPECT_TRUE(OSPHasStringText(text));
    EXPECT_EQ(OSPGetStringOrNull(empty), nullptr);
    EXPECT_STREQ(OSPGetStringOrNull(text), "abc");
}

}  // namespace number_text_test
