/*
 * Exercises a single server definition in memory, with no file or network behind it. Each test
 * sets a few members of a CKoDicomServerEntry, runs one operation on a small Dataset and checks
 * the return value or what became of the dataset. The pattern matcher is tested first because the
 * routing rules build on its syntax. The mandatory tag test also reads the shared OSPLastError, so
 * it empties that text before the call it checks.
 */
#include "dicom_client/server_entry.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "utility/last_error.h"

namespace server_entry_test {
namespace {

using Ko::Dicom::Dataset;

constexpr uint32_t kModality = 0x00080060;
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;

// A null modality leaves the element out, while "" stores it with an empty value; the routing test
// needs the two cases apart.
Dataset WithModality(const char* modality)
{
    Dataset d;
    if (modality)
        SetDicomString(d, kModality, modality, TRUE);
    return d;
}

// Alternatives are split at ';' with blanks around them dropped, and case is ignored. '?' takes
// one character, '*' any run including none, and a leading '!' negates. A negation that fails does
// not end the search: with "!CR;CR" the value CR is refused by the first part and taken by the
// second.
TEST(ServerEntry, RoutingPatternTable)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } const cases[] = {
        {"cr", "CR", true},        {"C?", "CR", true},       {"C?", "CT", true},     {"C?", "MR", false},
        {"CR ; DX", "DX", true},   {"CR;DX", "MG", false},   {"!PX", "CR", true},    {"!PX", "px", false},
        {"", "", true},            {"", "CR", false},        {" ; ", "", true},      {" ; ", "CR", false},
        {"!CR;CR", "CR", true},    {"MR;;CT", "CT", true},   {"*", "", true},        {"!*", "CR", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchValuePattern(c.pattern, c.text) != FALSE, c.matches) << c.pattern << " / " << c.text;
}

TEST(ServerEntry, RoutingRulesAllMustMatchAndAbsentIsEmpty)
{
    CKoDicomServerEntry entry;
    EXPECT_TRUE(entry.MatchesRoutingRules(WithModality("CR")));
    entry.AddRoutingRule(kModality, "CR;DX");
    entry.AddRoutingRule(kPatientId, "A*");
    Dataset both = WithModality("DX");
    SetDicomString(both, kPatientId, "A17", TRUE);
    EXPECT_TRUE(entry.MatchesRoutingRules(both));
    // The modality DX still satisfies the first rule, so this refusal comes from the patient ID
    // alone: one failing rule is enough.
    SetDicomString(both, kPatientId, "B17", TRUE);
    EXPECT_FALSE(entry.MatchesRoutingRules(both));

    CKoDicomServerEntry empty;
    // An empty pattern asks for an empty value, and a missing element counts as one, so both a
    // null and a "" modality pass while CR does not.
    empty.AddRoutingRule(kModality, "");
    EXPECT_TRUE(empty.MatchesRoutingRules(WithModality(nullptr)));
    EXPECT_TRUE(empty.MatchesRoutingRules(WithModality("")));
    EXPECT_FALSE(empty.MatchesRoutingRules(WithModality("CR")));
}

// %f is the first name, %l the last, and %p gives "DOE, JOHN". An empty format leaves the name as
// it is. An empty name stays empty under "%f %l" and does not become the lone blank between the
// two parts.
TEST(ServerEntry, NameFormatTable)
{
    struct Case {
        const char* format;
        const char* before;
        const char* after;
    } const cases[] = {
        {"", "DOE^JOHN", "DOE^JOHN"},       {"%l^%f", "DOE^JOHN", "DOE^JOHN"}, {"%L^%F", "DOE^JOHN", "DOE^JOHN"},
        {"%f %l", "DOE^JOHN", "JOHN DOE"},  {"%f %l", "", ""},                 {"%p", "DOE^JOHN", "DOE, JOHN"},
    };
    for (const Case& c : cases) {
        CKoDicomServerEntry entry;
        entry.m_nameFormat = c.format;
        Dataset d;
        SetDicomString(d, kPatientName, c.before, TRUE);
        entry.ApplyNameFormat(d);
        EXPECT_STREQ(GetDicomString(d, kPatientName), c.after) << c.format;
    }
}

// With the option set, the digital X-ray and intra-oral classes, for presentation and for
// processing, become Computed Radiography. The mammography class ending in .1.2 shows that the
// mapping does not take the whole family.
TEST(ServerEntry, DentalClassesMapOnlyWithTheOption)
{
    struct Case {
        const char* uid;
        const char* mapped;
    } const cases[] = {
        {"1.2.840.10008.5.1.4.1.1.1.1", "1.2.840.10008.5.1.4.1.1.1"},
        {"1.2.840.10008.5.1.4.1.1.1.1.1", "1.2.840.10008.5.1.4.1.1.1"},
        {"1.2.840.10008.5.1.4.1.1.1.3", "1.2.840.10008.5.1.4.1.1.1"},
        {"1.2.840.10008.5.1.4.1.1.1.3.1", "1.2.840.10008.5.1.4.1.1.1"},
        {"1.2.840.10008.5.1.4.1.1.1.2", "1.2.840.10008.5.1.4.1.1.1.2"},
    };
    CKoDicomServerEntry entry;
    for (const Case& c : cases)
        EXPECT_STREQ(entry.MapSopClassForTransfer(c.uid), c.uid);
    entry.m_options = CKoDicomServerEntry::DentalModalitiesAsCr;
    for (const Case& c : cases)
        EXPECT_STREQ(entry.MapSopClassForTransfer(c.uid), c.mapped);
}

TEST(ServerEntry, MandatoryTagsFindNestedAndReportTheFirstMissing)
{
    CKoDicomServerEntry entry;
    Dataset d;
    EXPECT_TRUE(entry.CheckMandatoryTags(d));
    // One tag is present but empty, one exists only inside a sequence item and one is nowhere, so
    // the patient ID must be the tag reported.
    entry.m_mandatoryTags = {kModality, 0x00080100, kPatientId};
    SetDicomString(d, kModality, "", TRUE);  // empty still counts as present
    Dataset item = AddSequenceItem(d, 0x00081032);
    SetDicomString(item, 0x00080100, "X", TRUE);
    uint32_t missing = 0;
    OSPLastError.Empty();
    EXPECT_FALSE(entry.CheckMandatoryTags(d, &missing));
    EXPECT_EQ(missing, kPatientId);
    EXPECT_NE(OSPLastError.Find("Missing tag"), -1);
    EXPECT_NE(OSPLastError.Find("0010:0020"), -1);

    entry.AddMissingMandatoryTags(d);
    EXPECT_TRUE(entry.CheckMandatoryTags(d));
    EXPECT_TRUE(d.Contains(kPatientId));
}

TEST(ServerEntry, BlockedTagsLeaveNoCopyInSequences)
{
    CKoDicomServerEntry entry;
    // 0x00101000 does not occur in the dataset: a blocked tag that is absent must do no harm.
    entry.m_tagsToRemove = {kPatientId, 0x00101000};
    Dataset d;
    SetDicomString(d, kPatientId, "ID", TRUE);
    Dataset item = AddSequenceItem(d, 0x00081032);
    SetDicomString(item, kPatientId, "NESTED", TRUE);
    entry.RemoveBlockedTags(d);
    EXPECT_FALSE(HasDicomElement(d, kPatientId));
}

TEST(ServerEntry, InstitutionHonoursOverwrite)
{
    CKoDicomServerEntry entry;
    entry.m_institutionName = "Ours";
    Dataset d;
    SetDicomString(d, 0x00080080, "Theirs", TRUE);
    entry.ApplyInstitution(d);
    EXPECT_STREQ(GetDicomString(d, 0x00080080), "Theirs");
    // The same call now replaces the value that it left alone while the flag was unset.
    entry.m_overwriteInstitution = 1;
    entry.ApplyInstitution(d);
    EXPECT_STREQ(GetDicomString(d, 0x00080080), "Ours");
}

TEST(ServerEntry, EqualityRulesAsSetsTagsInOrderTemporaryIgnored)
{
    CKoDicomServerEntry a;
    a.m_name = "PACS";
    a.m_tagsToRemove = {1, 2};
    a.AddRoutingRule(kModality, "CR");
    a.AddRoutingRule(kPatientId, "A*");
    CKoDicomServerEntry b(a);
    EXPECT_TRUE(a.Equals(b));
    b.m_temporary = TRUE;
    EXPECT_TRUE(a.Equals(b));
    // The rules are swapped, not changed; as a set they are still equal.
    b.m_routingRules = {a.m_routingRules[1], a.m_routingRules[0]};
    EXPECT_TRUE(a.Equals(b));
    b.m_routingRules[0].value[0] = 'a';  // rule values compare with case
    EXPECT_TRUE(a.Differs(b));
    // Starting again from a copy of a keeps each following check down to a single difference.
    b = a;
    b.m_tagsToRemove = {2, 1};
    EXPECT_TRUE(a.Differs(b));
    b = a;
    b.m_reservedOptions = 1;
    EXPECT_TRUE(a.Differs(b));
    b = a;
    b.m_host = "other";
    EXPECT_TRUE(a.Differs(b));
}

}  // namespace
}  // namespace server_entry_test
