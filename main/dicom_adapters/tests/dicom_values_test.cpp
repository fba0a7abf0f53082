/*
 * Checks the DICOM value helpers along two routes. The fixture tests load a dataset that dump2dcm
 * makes from a text dump and compare readers, formatters, searches and writers with literal
 * results; one of them also saves the edited dataset and lets dcmdump and pydicom read the file,
 * so a mistake shared by the program's own reader and writer would still show. The other tests
 * build datasets in memory and mostly compare two ways to the same answer, such as a text read
 * directly and the same text read through an element.
 */
#include "dicom_adapters/dicom_values.h"

#include <gtest/gtest.h>

#include <string>

#include "dicom_test_support.h"

namespace dicom_values_test {
namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

// The expected dates as OLE day numbers: whole days from 1899-12-30, with the time of day as the
// fraction. Left at its defaults the time is midnight, so Day(2020, 1, 31) is a whole number.
// Day(1899, 12, 30) would be 0.0, the same number the readers give for no date.
DATE Day(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return COleDateTime(y, m, d, h, mi, s).m_dt; }

// GoogleTest builds a new fixture object for each test, so the edits of one test don't reach the
// next. That matters because Dataset is a handle: the tests change the elements even through a
// const reference to it.
class DicomValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asked before the conversion, since a dump2dcm that can't run would otherwise show up
        // only as a null dataset.
        QM_REQUIRE_PEER(qm::test::HaveCommand("dump2dcm"), "dcmtk (dump2dcm)");
        m_dataset = qm::test::DatasetFromDump(m_folder, "values.dump");
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use
        // m_dataset without testing it again.
        ASSERT_TRUE(!!m_dataset);
    }
    std::string Written(const char* name) const { return (m_folder / name).string(); }
    // Declared before m_dataset and therefore destroyed after it, as members go in reverse order.
    qm::test::TempFolder m_folder;
    // Starts as the null handle. A default-constructed Dataset is a real, empty one and would pass
    // the check in SetUp even if nothing had been loaded.
    Dataset m_dataset{nullptr};
};

TEST_F(DicomValuesTest, ReadersFollowTheirRules)
{
    const Dataset& d = m_dataset;
    struct TextCase {
        uint32_t tag;
        // FALSE takes the first value only, TRUE joins all values with the separator given in the
        // loop below.
        BOOL all;
        const char* expected;
    };
    const TextCase texts[] = {
        {0x00080060, FALSE, "CR"},
        {0x00100010, FALSE, "Doe^Jane"},
        {0x00100010, TRUE, "Doe^Jane; ; Roe^Richard"},  // the empty value keeps its separator
        {0x00080061, TRUE, "DX; PX"},                  // no leading separator
        {0x00080008, TRUE, "ORIGINAL; PRIMARY; ; LEFT"},
        {0x00400002, FALSE, "20210101"},               // the first of two items
        {0x00400007, FALSE, "top level"},              // top level before any item
        {0x00400009, FALSE, "DEEP3"},                  // three levels deep
        {0x00080100, FALSE, "t-11170"},
        {0x00100040, FALSE, ""},                       // absent
        {0x00181164, TRUE, "0.125; 0.25"},
    };
    // The failing tag is printed in hex without leading zeros, so 0x00080060 appears as 80060.
    for (const TextCase& c : texts)
        EXPECT_STREQ(GetDicomString(d, c.tag, c.all, "; "), c.expected) << std::hex << c.tag;

    // GetDicomStrings appends and doesn't clear the array: "kept" stays at index 0 and the three
    // values of the name follow, which makes four entries and puts the empty middle value at index
    // 2.
    CStringArray names;
    names.Add("kept");
    EXPECT_TRUE(GetDicomStrings(d, 0x00100010, names));
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_STREQ(names[2], "");
    CStringArray none;
    EXPECT_FALSE(GetDicomStrings(d, 0x00100040, none));

    // The numeric and byte readers don't convert between kinds of element. A number held as text,
    // a tag found only in a nested item and a byte copy of a US element give 0 or null, though the
    // text reader finds the first two.
    EXPECT_EQ(GetDicomInt64(d, 0x00280010), 16);
    EXPECT_EQ(GetDicomInt64(d, 0x00200013), 0);  // IS is a text
    EXPECT_EQ(GetDicomInt64(d, 0x00400002), 0);  // only inside an item
    EXPECT_DOUBLE_EQ(GetDicomDouble(d, 0x00181164), 0.0);
    UINT length = 0;
    EXPECT_EQ(GetDicomBytesCopy(d, 0x00280010, length), nullptr);

    EXPECT_DOUBLE_EQ(GetDicomDate(d, 0x00080020), Day(2019, 5, 2));
    EXPECT_DOUBLE_EQ(GetDicomDate(d, 0x00080022), Day(2020, 1, 31));  // DT: midnight
    EXPECT_DOUBLE_EQ(GetDicomDate(d, 0x00080030), 0.0);                // TM
    EXPECT_DOUBLE_EQ(GetDicomDateTimeValue(d, 0x00080022), Day(2020, 1, 31, 23, 59, 59));
    // The strict counterpart of GetDicomDate: a plain date has no time of its own and gives 0.0
    // here.
    EXPECT_DOUBLE_EQ(GetDicomDateTimeValue(d, 0x00080020), 0.0);
    // Compared as formatted text, so the day part of the returned value plays no role.
    EXPECT_EQ(COleDateTime(GetDicomTime(d, 0x00080030)).Format("%H:%M:%S"), CString("23:59:59"));
    EXPECT_DOUBLE_EQ(GetDicomDateTime(d, 0x00080020, 0x00080030), Day(2019, 5, 2, 23, 59, 59));
    EXPECT_DOUBLE_EQ(GetDicomDateTime(d, 0x00100030, 0x00100032), Day(1970, 1, 1));  // no time
    EXPECT_DOUBLE_EQ(GetDicomDateTime(d, 0x00080022, 0x00080032), Day(2020, 1, 31)); // DT's own time dropped
    // Without a date in the first tag the result is 0.0, even though the time in the second can be
    // read.
    EXPECT_DOUBLE_EQ(GetDicomDateTime(d, 0x00080030, 0x00080030), 0.0);
}

TEST_F(DicomValuesTest, FormattersAndRanges)
{
    const Dataset& d = m_dataset;
    // The third argument is the text for a missing date, and the last one switches from the fixed
    // year-first form to that of the C library's locale.
    EXPECT_STREQ(FormatDicomDate(d, 0x00080020, "none", FALSE), "2019/05/02");
    EXPECT_STREQ(FormatDicomDate(d, 0x00080020, "none", TRUE), "05/02/19");  // LC_TIME=C
    EXPECT_STREQ(FormatDicomDate(d, 0x00100040, "none", FALSE), "none");
    EXPECT_STREQ(FormatDicomTime(d, 0x00080030, "", FALSE), "23:59:59");
    // A time below one minute counts as no time: 00:00:59 leaves the date alone, while 00:01:00 on
    // the next line is shown.
    EXPECT_STREQ(FormatDicomDateTime(d, 0x00080021, 0x00080031, "", FALSE), "2019/05/03");  // 00:00:59
    EXPECT_STREQ(FormatDicomDateTime(d, 0x00080023, 0x00080033, "", FALSE), "2019/05/04  00:01:00");
    // The default replaces the whole text when the date is missing, although the same time element
    // was readable in the line above.
    EXPECT_STREQ(FormatDicomDateTime(d, 0x00080024, 0x00080033, "default", FALSE), "default");
    EXPECT_STREQ(FormatDicomDateTime(d, 0x00080020, 0x00080030, "", TRUE), "Thu May  2 23:59:59 2019");

    // The tag exists only inside an item, so the dataset that holds it is looked up first and the
    // range is read from there.
    const Dataset item = FindDatasetWithTag(d, 0x00400002);
    ASSERT_TRUE(!!item);
    const DicomDateRange range = GetDicomDateRange(item, 0x00400002);
    EXPECT_DOUBLE_EQ(range.first, Day(2021, 1, 1));
    EXPECT_DOUBLE_EQ(range.second, Day(2021, 12, 31));
    // One date alone stands for a range of a single day, so both ends are equal.
    const DicomDateRange single = GetDicomDateRange(d, 0x00080020);
    EXPECT_DOUBLE_EQ(single.first, single.second);
    EXPECT_DOUBLE_EQ(GetDicomDateRange(d, 0x00100040).first, 0.0);
}

TEST_F(DicomValuesTest, DeepSearchAndRemovalEverywhere)
{
    const Dataset& d = m_dataset;
    // The match is on the whole text and runs through the nested items. The first item has
    // 20210101, so the search must go on to a later one; the prefix 2022 finds nothing.
    EXPECT_STREQ(GetElementText(FindDicomElementWithText(d, 0x00400002, "20220202"), FALSE, ""), "20220202");
    EXPECT_FALSE(!!FindDicomElementWithText(d, 0x00400002, "2022"));
    EXPECT_TRUE(HasDicomElement(d, 0x00400009));
    EXPECT_FALSE(HasDicomElement(d, 0x00400010));
    // A tag at the top level returns the very dataset that was searched, not a copy.
    EXPECT_TRUE(FindDatasetWithTag(d, 0x00080060) == d);
    // The result says whether an element was added: FALSE for one already there, TRUE for a new
    // one.
    EXPECT_FALSE(AddDicomElementIfMissing(d, 0x00080060));
    EXPECT_TRUE(AddDicomElementIfMissing(d, 0x00100040));
    EXPECT_TRUE(d.Contains(0x00100040));
    RemoveDicomElementEverywhere(d, 0x00400002);
    EXPECT_FALSE(HasDicomElement(d, 0x00400002));
    EXPECT_TRUE(HasDicomElement(d, 0x00400007));
    // The null handle gives the empty result.
    EXPECT_STREQ(GetDicomString(Dataset(nullptr), 0x00080060), "");
    EXPECT_FALSE(HasDicomElement(Dataset(nullptr), 0x00080060));
}

TEST_F(DicomValuesTest, WritesAsDcmdumpAndPydicomSeeThem)
{
    // The fixture has only asked for dump2dcm; reading the file back needs dcmdump as well.
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmtk (dcmdump)");
    const Dataset& d = m_dataset;
    EXPECT_FALSE(SetDicomString(d, 0x00081030, "x", FALSE));  // absent, not created
    EXPECT_FALSE(d.Contains(0x00081030));
    // The backslash splits as well as the given separator, and blanks around a piece are dropped:
    // this text becomes CR, DX and PX.
    EXPECT_TRUE(SetDicomStringList(d, 0x00080061, "CR; DX\\PX", FALSE, ";"));
    EXPECT_TRUE(SetDicomValuesFromText(d, 0x00181164, "1.5;2", FALSE, ";"));  // DS is text: two texts
    EXPECT_TRUE(SetDicomValuesFromText(d, 0x00186028, "1.5;2", TRUE, ";"));  // FD: numbers
    EXPECT_TRUE(SetDicomValuesFromText(d, 0x00186020, "-3;4", TRUE, ";"));   // SL
    EXPECT_TRUE(SetDicomValuesFromText(d, 0x00080060, "CR;DX", FALSE, ";"));
    EXPECT_TRUE(SetDicomInt64(d, 0x00280010, uint32_t{512}, FALSE));
    EXPECT_TRUE(SetDicomDate(d, 0x00080023, COleDateTime(2021, 3, 4, 5, 6, 7), FALSE));
    // Only the time part is stored. The dump check below leaves the bracket open after 050607, so
    // a fraction after the seconds is accepted.
    EXPECT_TRUE(SetDicomTime(d, 0x00080033, COleDateTime(2021, 3, 4, 5, 6, 7), FALSE));
    // The range is stored as two values, first and last day, not as one text with a hyphen.
    EXPECT_TRUE(SetDicomDateRange(d, 0x00080020, Day(2020, 1, 2), Day(2020, 3, 4), FALSE));
    // A zero date empties the element but leaves it in the dataset, with a count of 0. If the
    // element is absent and may not be created, the call returns FALSE and adds nothing.
    EXPECT_TRUE(SetDicomDate(d, 0x00080021, COleDateTime(0.0), FALSE));  // clears
    EXPECT_EQ(d.GetElement(0x00080021).GetCount(), 0u);
    EXPECT_FALSE(SetDicomDate(d, 0x00080012, COleDateTime(0.0), FALSE));
    EXPECT_FALSE(d.Contains(0x00080012));
    // The three texts go together: with the last argument FALSE, an existing name also holds back
    // the address and the department.
    SetDicomInstitution(d, "Other", "Street 1", "Radiology", FALSE);  // a name is there: nothing
    EXPECT_FALSE(d.Contains(0x00080081));
    SetDicomInstitution(d, "Other", "Street 1", "Radiology", TRUE);

    const std::string path = Written("written.dcm");
    ASSERT_TRUE(qm::test::WriteDataset(d, path));
    // With +L dcmdump prints long values in full; a shortened value would break the search for the
    // expected lines.
    const std::string dump = qm::test::Capture("dcmdump +L " + path);
    for (const char* line : {"(0008,0061) CS [CR\\DX\\PX]", "(0018,1164) DS [1.5\\2]", "(0018,6028) FD 1.5\\2",
                             "(0018,6020) SL -3\\4", "(0008,0060) CS [CR\\DX]", "(0028,0010) US 512",
                             "(0008,0023) DA [20210304]", "(0008,0033) TM [050607", "(0008,0020) DA [20200102\\20200304]",
                             "(0008,0021) DA (no value available)", "(0008,0080) LO [Other]", "(0008,0081) ST [Street 1]",
                             "(0008,1040) LO [Radiology]"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;

    // Asked for only now, so the dcmdump checks have already run when pydicom is not installed.
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    // The shell receives the script within double quotes, so the Python code must not contain any
    // itself.
    const std::string script =
        "import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
        "print(list(d.ModalitiesInStudy), [float(x) for x in d[0x00186028].value], d[0x00186020].value, "
        "d.ContentDate, d.InstitutionalDepartmentName)";
    // Capture joins standard error to the output, so a warning from Python would also fail this
    // exact comparison.
    EXPECT_EQ(qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + path),
              "['CR', 'DX', 'PX'] [1.5, 2.0] [-3, 4] 20210304 Radiology\n");
}

// A date and a time are written as the library formats them, from the first
// and last day it knows to the last second of a day, before the OLE epoch too.
TEST(DicomDateWriting, DatesAndTimesAreTheLibrarysTexts)
{
    // In OLE dates before the epoch the fraction still counts forward from midnight: -1.5 is noon
    // on 1899-12-29, not on the 28th. 45000.999999 lies less than a tenth of a second before
    // midnight, where rounding may carry into the next day.
    const COleDateTime values[] = {
        COleDateTime(100, 1, 1, 0, 0, 1),      COleDateTime(1850, 6, 15, 10, 20, 30),
        COleDateTime(1899, 12, 29, 23, 59, 59), COleDateTime(1899, 12, 30, 0, 0, 1),
        COleDateTime(2024, 2, 29, 12, 34, 56), COleDateTime(2021, 3, 4, 5, 6, 7),
        COleDateTime(9999, 12, 31, 23, 59, 59), COleDateTime(45000.25),
        COleDateTime(45000.999999),            COleDateTime(-1.5),
    };
    for (const COleDateTime& value : values) {
        SCOPED_TRACE(std::to_string(value.m_dt));
        const Ko::DateTime library = OleDateToKoDateTime(value, false);
        ASSERT_TRUE(library.IsValid());
        for (const auto& [form, time] : {std::pair{Ko::DateTimeFormatDicomDate, false},
                                         std::pair{Ko::DateTimeFormatDicomTime, true}}) {
            Ko::String text;
            ASSERT_TRUE(SUCCEEDED(Ko_FormatDateTime(library, form, text.ReleaseAndGetAddressOf())));
            const Dataset dataset;
            const uint32_t tag = time ? 0x00080030 : 0x00080020;
            ASSERT_TRUE(time ? SetDicomTime(dataset, tag, value, TRUE) : SetDicomDate(dataset, tag, value, TRUE));
            EXPECT_EQ(std::string(GetDicomString(dataset, tag)), std::string(qm::dicom::ToCString(text)));
        }
    }
}

// A date's or a time's text is read as the element holding it is: the
// plain forms this program writes are read on their own, and must come to
// the same value as the library's reading, also where that finds no day.
TEST(DicomDateReading, TextsReadAsTheirElementsAre)
{
    // Besides plain dates there are days that don't exist (20230229), month 13, days 0 and 32,
    // both sides of the year 100 and of the OLE epoch, and texts of the wrong length or with other
    // characters.
    const char* const dates[] = {"20240102", "20240229", "20230229", "20241301", "20240100", "20240132",
                                 "00991231", "01000101", "18991229", "18991230", "99991231", "2024010a",
                                 "2024-01-02", "2024010", "202401020", ""};
    const char* const times[] = {"101500", "000000", "235959", "240000", "236000", "235960", "1015",
                                 "101500.5", "10150a", "", "1015000"};
    for (const char* date : dates) {
        const Dataset dataset;
        ASSERT_TRUE(SetDicomString(dataset, 0x00080020, date, TRUE));
        const Element dateElement = dataset.GetElement(0x00080020);
        ASSERT_TRUE(!!dateElement);
        const uint16_t dateVr = dateElement.GetVR();
        SCOPED_TRACE(date);
        // Compared exactly, not within a tolerance, because both readings must come to the same
        // number. The VR is taken from the element, so both follow the same rules.
        EXPECT_EQ(GetDateOfText(date, dateVr), GetElementDate(dateElement));
        for (const char* time : times) {
            SCOPED_TRACE(time);
            // Overwrites the time in the same dataset, so each of the 16 dates meets all 11 times.
            ASSERT_TRUE(SetDicomString(dataset, 0x00080030, time, TRUE));
            const Element timeElement = dataset.GetElement(0x00080030);
            ASSERT_TRUE(!!timeElement);
            EXPECT_EQ(GetDateAndTimeOfTexts(date, dateVr, time, timeElement.GetVR()),
                      GetElementDateAndTime(dateElement, timeElement));
        }
    }
    // The plain forms read as their digits say.
    EXPECT_EQ(GetDateOfText("20240229", qm::dicom::kVrDA), Day(2024, 2, 29));
    // The loops above only compare two readings with each other; these fixed values would catch
    // both being wrong alike.
    EXPECT_EQ(GetDateAndTimeOfTexts("20240102", qm::dicom::kVrDA, "101530", qm::dicom::kVrTM),
              Day(2024, 1, 2, 10, 15, 30));
}

// A list's text reads as the element set from it: one value, trimmed, as
// the pieces of several joined.
TEST(DicomValueLists, TextsReadAsTheElementSetFromThem)
{
    // Covers empty pieces at the start, middle and end, and blanks around values. With two list
    // separators, two joints and both settings of all, the 13 texts make 104 cases.
    const char* const texts[] = {"", " ", "DX", "  SMITH^JOHN  ", "DX;IO", "DX\\IO", " DX ; IO ;", ";",
                                 "\\", "A;;B", "A\\\\B", "A; B\\C", ";A"};
    for (const char* text : texts)
        for (const char* list : {";", ""})
            for (const char* joint : {"; ", "\\"})
                for (const BOOL all : {TRUE, FALSE}) {
                    SCOPED_TRACE(std::string(text) + " | " + list + " | " + joint + (all ? " all" : " first"));
                    const Dataset dataset;
                    ASSERT_TRUE(SetDicomStringList(dataset, 0x00081030, text, TRUE, list));
                    EXPECT_EQ(std::string(GetValueListText(text, list, all, joint)),
                              std::string(GetDicomString(dataset, 0x00081030, all, joint)));
                }
}

TEST(DicomElementTests, EmptinessAndTagTests)
{
    Dataset d;
    const Element empty = d.GetOrCreate(0x00100010);
    // The two tests are not opposites. A new element has no values: it is empty and has no value.
    // Once it holds one empty text it is no longer empty or absent, yet still has no value.
    EXPECT_FALSE(ElementHasValue(empty));
    EXPECT_TRUE(IsElementEmptyOrAbsent(empty));
    EXPECT_TRUE(IsElementEmptyOrAbsent(Element()));
    empty.SetString(0, "");
    EXPECT_FALSE(ElementHasValue(empty));
    EXPECT_FALSE(IsElementEmptyOrAbsent(empty));
    empty.SetString(0, "Doe");
    EXPECT_TRUE(ElementHasValue(empty));
    EXPECT_TRUE(ElementTextEquals(empty, "Doe"));
    EXPECT_FALSE(ElementTextEquals(empty, "doe"));
    const uint32_t tags[] = {0x00080060, 0x00100010};
    // The count limits the search: the tag is second in the list, so it is found with 2 and missed
    // with 1.
    EXPECT_TRUE(IsElementTagInList(empty, tags, 2));
    EXPECT_FALSE(IsElementTagInList(empty, tags, 1));
    EXPECT_FALSE(IsElementTagInList(empty, nullptr, 2));
    EXPECT_FALSE(IsProgramGroupElement(empty));
    // The program's groups run from 0xC000 to 0xCFFF; both ends are tested here and the group just
    // below them after the loop.
    for (uint32_t tag : {0xC0000001u, 0xCFFF0010u})
        EXPECT_TRUE(IsProgramGroupElement(d.GetOrCreate(tag, qm::dicom::VrCode("LO")))) << std::hex << tag;
    EXPECT_FALSE(IsProgramGroupElement(d.GetOrCreate(0xBFFF0010u, qm::dicom::VrCode("LO"))));
    const Element bytes = d.GetOrCreate(0xC0000007);  // KRM_Labels, OB
    const unsigned char data[] = {1, 2, 3, 4};
    ASSERT_TRUE(bytes.SetBytes(data, 4));
    EXPECT_EQ(GetElementBytesLength(bytes), 4u);
    UINT length = 0;
    // The caller owns the copy, and its size comes back through length.
    const std::unique_ptr<BYTE[]> copy = GetDicomBytesCopy(d, 0xC0000007, length);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(copy[3], 4);
    // Despite its name, this element now holds the text "Doe"; its byte length is 0 because it has
    // no bytes value.
    EXPECT_EQ(GetElementBytesLength(empty), 0u);
}

}  // namespace
}  // namespace dicom_values_test
