// DICOM DA, TM and DT texts written and read by the library, checked against
// an independent reader (pydicom) by a python3 script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datetime_calendar.h"
#include "datetime_format.h"
#include "datetime_parse.h"

namespace datetime_pydicom_test {

using Ko::DateTime;

// The last number is in 100-ns ticks, so 2500000 means a quarter of a second. The kind bit is
// added after composing, which leaves the clock fields as given.
DateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t ticks = 0, bool utc = false)
{
    DateTime v = Vu::ComposeDateTime(y, mo, d, h, mi, s, 0, ticks);
    if (utc)
        v.value |= DateTime::UtcKind;
    return v;
}

// The value as the script prints pydicom's reading of it (microseconds).
std::string Expected(const char* vr, DateTime v)
{
    Vu::CalendarFields f;
    if (!Vu::SplitDateTime(v, f))
        return "invalid";
    char text[64];
    // The fraction counts 100-ns units, and dividing by 10 cuts rather than rounds: 1234567
    // becomes 123456 microseconds.
    const unsigned micro = f.fraction / 10;
    if (std::string(vr) == "DA")
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.year, f.month, f.day);
    else if (std::string(vr) == "TM")
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06u", f.hour, f.minute, f.second, micro);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06u%s", f.year, f.month, f.day, f.hour,
                      f.minute, f.second, micro, f.utc ? "Z" : "");
    return text;
}

// The same numbers select the form for writing and for parsing. Anything other than DA or TM is
// taken as DT.
int FormatNumber(const std::string& vr)
{
    return vr == "DA" ? 2 : vr == "TM" ? 3 : 4;
}

// A test collects its lines with Add and then calls RunChecker once, so Python starts once per
// test. Each test has its own temporary folder.
class DateTimePydicom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp needs the six X characters at the end and overwrites them in place, so the path
        // is held in a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "ko-dicom-dt-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Add(const char* vr, const std::string& text, const std::string& expected)
    {
        // Tabs and line ends separate the fields and records, so none of the three texts may
        // contain them.
        m_lines += std::string(vr) + "\t" + text + "\t" + expected + "\n";
    }

    // Runs the checker over the collected lines; its report goes to the log.
    void RunChecker()
    {
        const std::string input = (m_folder / "values.tsv").string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the script opens it.
        std::ofstream(input) << m_lines;
        const std::string command = std::string("/usr/bin/python3 ") + QM_SOURCE_DIR +
                                    "/kolib/core/tests/data/datetime_pydicom_check.py " + input + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string report;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            report += buffer;
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << report;
        // The leading space matters: without it "10 failures" would match as well.
        EXPECT_NE(report.find(" 0 failures"), std::string::npos) << report;
    }

    std::filesystem::path m_folder;
    std::string m_lines;
};

TEST_F(DateTimePydicom, WrittenFormsReadBackAlike)
{
    const DateTime values[] = {
        Dt(2024, 2, 29, 12, 0, 0),                 // leap day
        Dt(2000, 2, 29, 23, 59, 59, 9999990),      // leap day of a 400-year cycle, last microsecond
        Dt(2024, 3, 5),                            // midnight
        Dt(2024, 3, 5, 0, 0, 0, 10),               // one microsecond past midnight
        Dt(2024, 3, 5, 10, 15, 30, 2500000),       // .25
        Dt(2024, 3, 5, 10, 15, 30, 1234567),       // seven digits: the DICOM forms keep six
        Dt(1999, 12, 31, 23, 59, 59, 5000000, true),
        Dt(2024, 3, 5, 0, 0, 0, 0, true),          // midnight UTC
        Dt(1, 1, 1, 0, 0, 1),
        Dt(9999, 12, 31, 23, 59, 59, 9999999),
    };
    for (DateTime v : values) {
        for (const char* vr : {"DA", "TM", "DT"}) {
            // Each value is written in all three forms. The expectation is derived from the value
            // itself, so pydicom's reading of the text is compared with the source and not with
            // the library's own parser.
            const std::string text = Vu::FormatDateTimeNumbered(v, FormatNumber(vr));
            DateTime shown = v;
            // Ticks() leaves out the kind bits, so the copy is no longer marked as UTC.
            if (std::string(vr) != "DT")
                shown = DateTime{v.Ticks()};  // DA and TM carry no zone
            // Fractions are written to the microsecond.
            shown.value -= shown.Ticks() % 10;
            Add(vr, text, Expected(vr, shown));
        }
    }
    RunChecker();
}

TEST_F(DateTimePydicom, ParsedFormsAgreeWithPydicom)
{
    const char* dates[] = {"20240229", "20000229", "19000228", "00010101", "99991231", "20240305 "};
    const char* times[] = {"00", "0000", "000000", "235959.999999", "101530.25", "12", "1015", "000000.000001",
                           "101530.1"};
    // Texts with an offset are parsed to UTC, and some cross a date line on the way:
    // 20240301000000+0001 becomes 2024-02-29 23:59:00, and 19991231230000-0100 becomes midnight of
    // 2000-01-01.
    const char* dateTimes[] = {
        "2024", "202402", "20240229", "2024030510", "202403051015", "20240305101530", "20240305101530.123456",
        "20240305101530+0100", "20240305101530.5-0530", "19991231230000-0100", "20240229235959+1400",
        "20240301000000+0001", "20240305000000-1200",
    };
    for (const char* text : dates) {
        // The library gets the text with its trailing space, while the script gets the trimmed
        // one; both must mean the same day.
        const DateTime v = Vu::ParseDateTime(text, 2);
        ASSERT_TRUE(v.IsValid()) << text;
        // pydicom reads DA values of exactly eight characters.
        std::string trimmed(text);
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        Add("DA", trimmed, Expected("DA", v));
    }
    for (const char* text : times) {
        const DateTime v = Vu::ParseDateTime(text, 3);
        ASSERT_TRUE(v.IsValid()) << text;
        // A TM text has no date, so Expected prints only the clock fields.
        Add("TM", text, Expected("TM", v));
    }
    for (const char* text : dateTimes) {
        const DateTime v = Vu::ParseDateTime(text, 4);
        ASSERT_TRUE(v.IsValid()) << text;
        Add("DT", text, Expected("DT", v));
    }
    RunChecker();
}

}  // namespace datetime_pydicom_test
