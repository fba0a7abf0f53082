// The query keys the field values become: wildcards, the name forms, the ID
// modes, the checks that stop a query, and the study keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "pages/field_list.h"
#include "pages/query_keys.h"
#include "pages/query_page_settings.h"
#include "platform/ui/message_box.h"
#include "platform/ole_date_time.h"

using qm::pages::BuildPatientKeys;
using qm::pages::BuildStudyKeys;
using qm::pages::QueryCriteria;
using qm::pages::QueryKeyOptions;

namespace {

// Checks how typed criteria become the keys of a DICOM study query. Each test fills a
// QueryCriteria and a QueryKeyOptions, starts from a new identifier, runs BuildPatientKeys and,
// where needed, BuildStudyKeys, then reads the elements back as text. A false result from
// BuildPatientKeys means the query must not be sent. The fixture catches message boxes, so a test
// can tell a refusal with an explanation from a silent one.
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kBirthDate = 0x00100030;
constexpr uint32_t kSex = 0x00100040;
constexpr uint32_t kStudyDate = 0x00080020;
constexpr uint32_t kModalities = 0x00080061;

std::string Value(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    // Several values of one element are joined with a backslash, the DICOM separator, so a test
    // can compare them as one string.
    return GetDicomString(dataset, tag, TRUE, "\\").GetString();
}

class QueryKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture and is global, so TearDown has to remove it before the
        // object goes away.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
    }
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }

    std::vector<std::string> boxes;
    // The reply given to every box; a test can change it before the call that asks.
    int answer = IDOK;
};

TEST(QueryKeyWildcards, FrontAndEndRules)
{
    // A wildcard is added only where none stands already, so "*123" with the front option stays
    // "*123". Empty text stays empty and does not become "*", which would turn an unused field
    // into a search for everything.
    struct Case {
        const char* text;
        BOOL front, end;
        const char* expected;
    } cases[] = {
        {"123", TRUE, TRUE, "*123*"}, {"*123", TRUE, FALSE, "*123"}, {"123*", FALSE, TRUE, "123*"},
        {"", TRUE, TRUE, ""},         {"LEE", FALSE, TRUE, "LEE*"},  {"LEE", FALSE, FALSE, "LEE"},
        {"*", TRUE, TRUE, "*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(qm::pages::ApplyWildcards(c.text, c.front, c.end).GetString()), c.expected) << c.text;
}

TEST_F(QueryKeysTest, NamesIdsAndModesAsSent)
{
    // A name is sent as family^given, with "*" for the part not typed: "ANN" alone gives "*^ANN".
    // The end option adds a wildcard to each typed part, so LEE and ANN give "LEE*^ANN*". Modes 1
    // and 2 drop the name or the ID, but only with the advanced options on; otherwise, or with a
    // mode such as 9, both are used.
    struct Case {
        const char* label;
        const char* id;
        const char* first;
        const char* last;
        BOOL advanced;
        int mode;
        BOOL nameEnd, idFront, idEnd;
        const char* expectedId;
        const char* expectedName;
    } cases[] = {
        {"only given name", "", "ANN", "", FALSE, 0, FALSE, FALSE, FALSE, "", "*^ANN"},
        {"only family name", "", "", "LEE", FALSE, 0, FALSE, FALSE, FALSE, "", "LEE^*"},
        {"family with end option", "", "", "LEE", FALSE, 0, TRUE, FALSE, FALSE, "", "LEE*^*"},
        {"both with end option", "", "ANN", "LEE", FALSE, 0, TRUE, FALSE, FALSE, "", "LEE*^ANN*"},
        {"ID both wildcards", "123", "", "", FALSE, 0, FALSE, TRUE, TRUE, "*123*", ""},
        {"ID already fronted", "*123", "", "", FALSE, 0, FALSE, TRUE, FALSE, "*123", ""},
        {"ID-only mode drops the name", "77", "ANN", "LEE", TRUE, 1, FALSE, FALSE, FALSE, "77", ""},
        {"ID-only mode without advanced options", "77", "ANN", "LEE", FALSE, 1, FALSE, FALSE, FALSE, "77", "LEE^ANN"},
        {"ignoring IDs", "77", "ANN", "LEE", TRUE, 2, FALSE, FALSE, FALSE, "", "LEE^ANN"},
        {"mode out of range is normal", "77", "", "LEE", TRUE, 9, FALSE, FALSE, FALSE, "77", "LEE^*"},
    };
    for (const Case& c : cases) {
        QueryCriteria criteria;
        criteria.patientId = c.id;
        criteria.firstName = c.first;
        criteria.lastName = c.last;
        QueryKeyOptions options;
        options.advancedModes = c.advanced;
        options.mode = c.mode;
        options.nameEnd = c.nameEnd;
        options.idFront = c.idFront;
        options.idEnd = c.idEnd;
        // A new identifier for each case, so that no key from the case before can hide a missing
        // one.
        Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
        ASSERT_TRUE(BuildPatientKeys(identifier, criteria, options)) << c.label;
        EXPECT_EQ(Value(identifier, kPatientId), c.expectedId) << c.label;
        EXPECT_EQ(Value(identifier, kPatientName), c.expectedName) << c.label;
        // The return keys stay present when no value was given.
        EXPECT_TRUE(!!identifier.GetElement(kPatientName)) << c.label;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QueryKeysTest, StopsOnEmptyIdInIdOnlyModeAndOnInvalidBirthDate)
{
    QueryKeyOptions options;
    options.advancedModes = TRUE;
    options.mode = 1;
    QueryCriteria criteria;
    criteria.lastName = "LEE";
    Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
    // A name alone is not enough in mode 1: it would be dropped, leaving nothing to search by, so
    // the build stops and tells the operator.
    EXPECT_FALSE(BuildPatientKeys(identifier, criteria, options));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Invalid ID Number Specified"), std::string::npos);
    EXPECT_NE(boxes[0].find("'Query only using Patient ID'"), std::string::npos);

    boxes.clear();
    options.mode = 0;
    // The mode is back to normal, so the invalid birth date is the only reason left for refusing.
    criteria.birthDate = kInvalidBirthDate;
    EXPECT_FALSE(BuildPatientKeys(identifier, criteria, options));
    EXPECT_TRUE(boxes.empty());  // the field page told the operator already
}

TEST_F(QueryKeysTest, RestrictedIdIsRefusedWithTheReason)
{
    QueryKeyOptions options;
    options.restrictIds = TRUE;
    // The rule asks for at least 6 characters: "123" is refused, and "123456" meets the limit
    // exactly and passes.
    options.idRequirements.lengthRule = tagOSPStringRequirements::AtLeast;
    options.idRequirements.length = 6;
    QueryCriteria criteria;
    criteria.patientId = "123";
    Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
    EXPECT_FALSE(BuildPatientKeys(identifier, criteria, options));
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The next check makes sure that a reason follows it.
    EXPECT_EQ(boxes[0].rfind("Invalid ID Number Specified: An invalid ID number was specified: ", 0), 0u) << boxes[0];
    EXPECT_GT(boxes[0].size(), std::string("Invalid ID Number Specified: An invalid ID number was specified: ").size());
    boxes.clear();
    criteria.patientId = "123456";
    EXPECT_TRUE(BuildPatientKeys(identifier, criteria, options));
    EXPECT_EQ(Value(identifier, kPatientId), "123456");
}

TEST_F(QueryKeysTest, BirthDateSexAndStudyKeys)
{
    QueryCriteria criteria;
    criteria.birthDate = COleDateTime(1980, 4, 2, 0, 0, 0).m_dt;
    criteria.sex = "F";
    // The criteria separate modalities with a semicolon, while the key holds them as separate
    // DICOM values.
    criteria.modalities = "IO;PX";
    const DATE day = COleDateTime(2026, 1, 5, 0, 0, 0).m_dt;
    criteria.studyDateFrom = criteria.studyDateTo = day;
    Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
    ASSERT_TRUE(BuildPatientKeys(identifier, criteria, QueryKeyOptions{}));
    BuildStudyKeys(identifier, criteria);
    EXPECT_EQ(Value(identifier, kBirthDate), "19800402");
    EXPECT_EQ(Value(identifier, kSex), "F");
    EXPECT_EQ(Value(identifier, kModalities), "IO\\PX");
    EXPECT_EQ(Value(identifier, kStudyDate), "20260105");  // equal ends: one date
    EXPECT_FALSE(qm::pages::IsBlankQueryIdentifier(identifier));

    criteria.studyDateTo = COleDateTime(2026, 2, 1, 0, 0, 0).m_dt;
    // The same identifier is used again, so the new range has to replace the earlier date and not
    // add to it.
    BuildStudyKeys(identifier, criteria);
    EXPECT_EQ(Value(identifier, kStudyDate), "20260105-20260201");
    // Zero marks an open end. The key then holds the other date by itself, without the hyphen of a
    // range.
    criteria.studyDateFrom = 0;
    BuildStudyKeys(identifier, criteria);
    EXPECT_EQ(Value(identifier, kStudyDate), "20260201");  // one open end: that date
}

// A confirmed birth date before 1900 is a negative OLE date and is sent.
TEST_F(QueryKeysTest, BirthDatesBefore1900AreSent)
{
    QueryCriteria criteria;
    criteria.birthDate = COleDateTime(1850, 6, 1, 0, 0, 0).m_dt;
    // Only 0 stands for no date, so a check for values above zero would lose these patients.
    ASSERT_LT(criteria.birthDate, 0);
    Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
    ASSERT_TRUE(BuildPatientKeys(identifier, criteria, QueryKeyOptions{}));
    EXPECT_EQ(Value(identifier, kBirthDate), "18500601");
    // The day before the OLE zero day is exactly -1, the value most easily mistaken for an error
    // mark. It must be sent like any other date.
    criteria.birthDate = COleDateTime(1899, 12, 29, 0, 0, 0).m_dt;
    ASSERT_EQ(criteria.birthDate, -1.0);
    ASSERT_TRUE(BuildPatientKeys(identifier, criteria, QueryKeyOptions{}));
    EXPECT_EQ(Value(identifier, kBirthDate), "18991229");
}

TEST(QueryKeyBlank, NothingTypedIsBlank)
{
    Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
    ASSERT_TRUE(BuildPatientKeys(identifier, QueryCriteria{}, QueryKeyOptions{}));
    BuildStudyKeys(identifier, QueryCriteria{});
    EXPECT_TRUE(qm::pages::IsBlankQueryIdentifier(identifier));
    // The query level is already set in an untouched identifier, so the blank check must not count
    // it as something the operator entered.
    EXPECT_EQ(Value(identifier, 0x00080052), "STUDY");
}

}  // namespace
