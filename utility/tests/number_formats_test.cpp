// Number, byte-size, duration and identifier text.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "utility/byte_size_text.h"
#include "utility/duration_text.h"
#include "utility/identifier_text.h"
#include "utility/number_text_formats.h"
#include "utility/translator.h"

namespace number_formats_test {

TEST(NumberFormats, GroupedIntegers)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {100000, "100,000"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(OSPFormatUInt64WithSeparators(value).str(), text) << value;
}

TEST(NumberFormats, FixedPointTruncatesAndPads)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1535.0 / 1024, 2, "1.49"},  // truncated, not rounded
        {1.0, 2, "1.00"},
        {1234567.125, 3, "1,234,567.125"},
        {1.05, 1, "1.0"},
        {-1.5, 2, "-1.50"},
        {-1234.25, 1, "-1,234.2"},
        {-0.5, 2, "-0.50"},  // the sign stays although the integer part is 0
        {0.0078125, 4, "0.0078"},
        {5e12, 2, "2,147,483,647.00"},
        {-5e12, 2, "-2,147,483,648.00"},
        {std::nan(""), 2, "0.00"},
        {2.5, -3, "2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPFormatFixedPoint(c.value, c.decimals).str(), c.text) << c.value << " " << c.decimals;
}

TEST(NumberFormats, RoundingAwayFromZeroOnHalves)
{
    const std::pair<double, int32_t> cases[] = {
        {2.5, 3},   {-2.5, -3}, {2.49, 2},    {-2.49, -2},       {0.0, 0},
        {0.5, 1},   {-0.5, -1}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {std::nan(""), 0},
    };
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(OSPRound(value), rounded) << value;
}

TEST(NumberFormats, ByteSizes)
{
    struct Case {
        uint64_t count;
        BOOL showBytes;
        const char* text;
    };
    const Case cases[] = {
        {0, TRUE, "0 Bytes"},
        {1023, TRUE, "1,023 Bytes"},
        {1023, FALSE, "1,023"},
        {1024, TRUE, "1.00 KB"},
        {1535, TRUE, "1.49 KB"},
        {1048575, TRUE, "1,023.99 KB"},
        {1048576, TRUE, "1.00 MB"},
        {(uint64_t{3} << 30) + (uint64_t{512} << 20), FALSE, "3.50 GB"},
        {uint64_t{1} << 40, TRUE, "1.00 TB"},
        {uint64_t{5} << 50, TRUE, "5.00 PB"},
        {UINT64_MAX, TRUE, "16,383.99 PB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPFormatByteSize64(c.count, c.showBytes).str(), c.text) << c.count;

    EXPECT_EQ(OSPFormatByteSize(1024u, TRUE).str(), "1.00 KB");
    EXPECT_EQ(OSPFormatByteSizeSigned(-1536, TRUE).str(), "-1.50 KB");
    EXPECT_EQ(OSPFormatByteSizeSigned(-5, TRUE).str(), "-5 Bytes");
    EXPECT_EQ(OSPFormatByteSizeSigned(INT64_MIN, TRUE).str(), "-8,192.00 PB");
    EXPECT_EQ(OSPFormatByteSizeSigned(2048, FALSE).str(), "2.00 KB");
}

TEST(NumberFormats, CountWithUnit)
{
    EXPECT_EQ(OSPFormatCountWithUnit(0, FALSE, "d", "day", "days").str(), "");
    EXPECT_EQ(OSPFormatCountWithUnit(1, FALSE, "d", "day", "days").str(), "1 day");
    EXPECT_EQ(OSPFormatCountWithUnit(2, FALSE, "d", "day", "days").str(), "2 days");
    EXPECT_EQ(OSPFormatCountWithUnit(1, TRUE, "d", "day", "days").str(), "1 d");
}

TEST(NumberFormats, Durations)
{
    constexpr uint64_t day = 86400;
    struct Case {
        int64_t seconds;
        BOOL abbreviated;
        const char* text;
    };
    const Case cases[] = {
        {0, FALSE, ""},
        {1, FALSE, "1 second"},
        {3600, FALSE, "1 hour"},
        {3600, TRUE, "1 h"},
        {3661, TRUE, "1 h 1 m 1 s"},
        {3661, FALSE, "1 hour 1 minute 1 second"},
        {7322, FALSE, "2 hours 2 minutes 2 seconds"},
        {static_cast<int64_t>(2 * day + 5), FALSE, "2 days 5 seconds"},
        {static_cast<int64_t>(kOSPSecondsPerMonth + day), TRUE, "1 m 1 d"},  // months and minutes share "m"
        {static_cast<int64_t>(kOSPSecondsPerYear), FALSE, "1 year"},
        {static_cast<int64_t>(2 * kOSPSecondsPerYear + 3 * kOSPSecondsPerMonth + 60), FALSE,
         "2 years 3 months 1 minute"},
        {-90, FALSE, "T-minus 1 minute 30 seconds"},
        {-90, TRUE, "T-minus 1 m 30 s"},
        {INT64_MIN, TRUE, "T-minus 292277024626 y 11 m 4 d 50 m 50 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPFormatSignedDuration(c.seconds, c.abbreviated).str(), c.text) << c.seconds;
    // Calendar-like units: 365.2425 days a year.
    EXPECT_EQ(kOSPSecondsPerYear, 31556952u);
    EXPECT_EQ(OSPFormatDuration(UINT64_MAX, TRUE).str(), "584554049253 y 10 m 8 d 1 h 41 m 39 s");
}

TEST(NumberFormats, DurationsWithMilliseconds)
{
    struct Case {
        double seconds;
        BOOL abbreviated;
        const char* text;
    };
    const Case cases[] = {
        {0.25, FALSE, "250 milliseconds"},
        {0.25, TRUE, "250 ms"},
        {0.0, FALSE, ""},
        {61.5, FALSE, "1 minute 1 second 500 milliseconds"},
        {2.0, FALSE, "2 seconds"},
        {0.001, FALSE, "1 millisecond"},
        {-0.25, FALSE, "T-minus 250 milliseconds"},
        {-61.5, TRUE, "T-minus 1 m 1 s 500 ms"},
        {std::nan(""), FALSE, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPFormatDurationSeconds(c.seconds, c.abbreviated).str(), c.text) << c.seconds;
    EXPECT_FALSE(OSPFormatDurationSeconds(std::numeric_limits<double>::infinity(), TRUE).IsEmpty());
}

TEST(NumberFormats, YesAndNo)
{
    EXPECT_EQ(OSPYesNo(TRUE).str(), "Yes");
    EXPECT_EQ(OSPYesNo(-7).str(), "Yes");
    EXPECT_EQ(OSPYesNo(FALSE).str(), "No");
    EXPECT_EQ(OSPYesNoExact(1).str(), "Yes");
    EXPECT_EQ(OSPYesNoExact(2).str(), "No");
    EXPECT_EQ(OSPYesNoExact(0).str(), "No");
    EXPECT_EQ(OSPYesNoMask(0x8000000000000000ull, 0x8000000000000001ull).str(), "Yes");
    EXPECT_EQ(OSPYesNoMask(0x6, 0x9).str(), "No");
}

int BracketingTranslation(const char* text, char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "[%s]", text);
    return 0;
}

TEST(NumberFormats, UnitWordsAndYesNoAreTranslatedByteUnitsAreNot)
{
    OSPSetTranslateCallback(BracketingTranslation);
    EXPECT_EQ(OSPFormatDuration(3661, FALSE).str(), "1 [hour] 1 [minute] 1 [second]");
    EXPECT_EQ(OSPFormatDuration(3661, TRUE).str(), "1 h 1 m 1 s");
    EXPECT_EQ(OSPFormatDurationSeconds(1.5, FALSE).str(), "1 [second] 500 [milliseconds]");
    EXPECT_EQ(OSPYesNo(TRUE).str(), "[Yes]");
    EXPECT_EQ(OSPYesNoExact(0).str(), "[No]");
    EXPECT_EQ(OSPFormatByteSize64(1023, TRUE).str(), "1,023 Bytes");
    EXPECT_EQ(OSPFormatByteSize64(2048, TRUE).str(), "2.00 KB");
    OSPGetTranslator().Reset();
}

TEST(NumberFormats, GuidTextFromTheGuidLayout)
{
    GUID guid{};
    guid.Data1 = 0x03020100;
    guid.Data2 = 0x0504;
    guid.Data3 = 0x0706;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(0xF8 + i);
    EXPECT_EQ(OSPFormatGuid(guid).str(), "03020100-0504-0706-F8F9-FAFBFCFDFEFF");
}

// Python's uuid module reads our texts independently: each is a version-4
// RFC 4122 identifier.
TEST(NumberFormats, NewGuidsAreRandomVersionFourAsPythonReadsThem)
{
    std::set<std::string> seen;
    std::string list;
    for (int i = 0; i < 64; ++i) {
        const std::string text = OSPNewGuidText().str();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        for (size_t k = 0; k < text.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(text[k], '-');
            else
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[k])) || (text[k] >= 'A' && text[k] <= 'F'))
                    << text;
        }
        seen.insert(text);
        list += text + " ";
    }
    EXPECT_EQ(seen.size(), 64u);

    const std::string command =
        "python3 -c 'import sys, uuid\n"
        "ok = all(uuid.UUID(t).version == 4 and uuid.UUID(t).variant == uuid.RFC_4122 for t in sys.argv[1:])\n"
        "print(\"ok\" if ok else \"bad\")' " +
        list;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char answer[16] = {};
    const bool read = std::fgets(answer, sizeof(answer), pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_STREQ(answer, "ok\n");
}

}  // namespace number_formats_test
