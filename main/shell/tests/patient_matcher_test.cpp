/*
 * Fills a scratch patients database, lets a matcher compare an entered patient with it and checks
 * what is reported. FindConflicts does the search and leaves its result in the matcher;
 * CollectConflicts then hands out the conflicts, grouped by kind, and HasExactMatch tells whether
 * an identical patient was stored. An exact match hides the conflicts, so a search can succeed
 * with an empty list. The remaining tests call the name comparison and the conflict texts
 * directly, without a database.
 */
#include "shell/patient_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patients_fixture.h"

namespace {

using qm::test::PatientRow;

constexpr double kDob = 25569.0;  // 1970-01-01

// The arguments of one FindConflicts call, in its order. A birth date of 0 means that none was
// entered.
struct Entered {
    const char* id;
    // Listed IDs are compared whole: an entered Y2 is found in a stored list that is divided by
    // semicolons, commas and white space, but it does not match the stored XY2.
    const char* otherIds;
    const char* name;
    double birthDate;
    const char* sex;
};

struct ConflictCase {
    const char* what;
    std::vector<PatientRow> stored;
    Entered entered;
    // Switches on the search for the entered ID among the stored Other Patient IDs. Q1 then finds
    // the patient whose list is "X1;Q1"; without the switch the same entry finds nothing.
    bool searchOtherIds;
    // Set when an identical patient is stored. FindConflicts then returns true although the
    // expected list is empty.
    bool exact;
    // (kind, stored ID) in the order CollectConflicts hands them out
    std::vector<std::pair<uint32_t, std::string>> conflicts;
};

// Reduces the conflicts to pairs of kind and stored ID, which can be compared and printed as a
// whole. The result of CollectConflicts is not looked at, because it is false for an empty list
// and some cases expect just that.
std::vector<std::pair<uint32_t, std::string>> Collect(const CPatientMatcher& matcher)
{
    CArray<tagPatientMatcherConflict> conflicts;
    matcher.CollectConflicts(conflicts);
    std::vector<std::pair<uint32_t, std::string>> out;
    for (INT_PTR i = 0; i < conflicts.GetSize(); ++i) {
        EXPECT_EQ(conflicts[i].reserved, 0u);
        out.emplace_back(conflicts[i].kind, conflicts[i].record.entry.patientId);
    }
    return out;
}

TEST(PatientMatcher, ConflictTable)
{
    // Kind 0 is a matching ID, 1 a match among several IDs, 2 a change of the family name alone, 3
    // similar names, 4 a missing birth date or sex, 6 a changed ID and 7 swapped IDs. For DOE and
    // DOA two of three letters agree, about 0.67, which is below the 0.9 asked of a family name,
    // so kind 3 is not reported there.
    const ConflictCase cases[] = {
        {"identical, letter case aside, hides every conflict",
         {{"A1", "SMITH^JOHN", kDob, "M"}, {"a1", "JONES^MARY", kDob, "F"}},
         {"a1", "", "smith^john", kDob, "m"}, false, true, {}},
        {"same ID with another name",
         {{"A1", "JONES^MARY", kDob, "F"}},
         {"A1", "", "SMITH^JOHN", kDob, "M"}, false, false, {{0, "A1"}}},
        {"one-letter change of a three-letter family name is not a similar name",
         {{"A1", "DOE^JOHN", kDob, "M"}},
         {"A1", "", "DOA^JOHN", kDob, "M"}, false, false, {{0, "A1"}, {2, "A1"}}},
        {"slightly different names",
         {{"A1", "JOHNSTONE^MICHAELA", kDob, "F"}},
         {"A1", "", "JOHNSTONES^MICHAELA", kDob, "F"}, false, false, {{0, "A1"}, {2, "A1"}, {3, "A1"}}},
        {"missing birth date reported through list 5 as kind 4",
         {{"A1", "SMITH^JOHN", kDob, "M"}},
         {"A1", "", "SMITH^JOHN", 0, "M"}, false, false, {{0, "A1"}, {4, "A1"}}},
        {"stored patient without sex",
         {{"A1", "SMITH^JOHN", kDob, ""}},
         {"A1", "", "SMITH^JOHN", kDob, "M"}, false, false, {{0, "A1"}, {4, "A1"}}},
        {"entered without sex",
         {{"A1", "SMITH^JOHN", kDob, "M"}},
         {"A1", "", "SMITH^JOHN", kDob, ""}, false, false, {{0, "A1"}, {4, "A1"}}},
        {"ID changed",
         {{"OLD", "SMITH^JOHN", kDob, "M", "X9"}},
         {"NEW", "OLD", "SMITH^JOHN", kDob, "M"}, false, false, {{6, "OLD"}}},
        {"IDs swapped",
         {{"OLD", "SMITH^JOHN", kDob, "M", "NEW"}},
         {"NEW", "OLD", "SMITH^JOHN", kDob, "M"}, false, false, {{6, "OLD"}, {7, "OLD"}}},
        {"IDs swapped, also searching Other Patient IDs",
         {{"OLD", "SMITH^JOHN", kDob, "M", "NEW"}},
         {"NEW", "OLD", "SMITH^JOHN", kDob, "M"}, true, false, {{1, "OLD"}, {6, "OLD"}, {7, "OLD"}}},
        {"entered Other Patient IDs among the stored ones",
         {{"B7", "BROWN^ANN", kDob, "F", "X1; Y2,\tZ3"}, {"B8", "BROWN^ANN", kDob, "F", "XY2"}},
         {"Q1", "Y2", "GREEN^TOM", 0, "M"}, false, false, {{1, "B7"}}},
        {"entered ID among stored Other Patient IDs only with the switch",
         {{"B7", "BROWN^ANN", kDob, "F", "X1;Q1"}},
         {"Q1", "", "GREEN^TOM", 0, "M"}, true, false, {{1, "B7"}}},
        {"entered ID among stored Other Patient IDs is ignored without the switch",
         {{"B7", "BROWN^ANN", kDob, "F", "X1;Q1"}},
         {"Q1", "", "GREEN^TOM", 0, "M"}, false, false, {}},
        {"database order is kept within a list, lists in kind order",
         {{"A1", "ZED^ONE", kDob, "F"}, {"A1", "SMITH^JON", kDob, "M"}, {"A1", "KAY^TWO", kDob, "F"}},
         {"A1", "", "SMITH^JOHN", kDob, "M"}, false, false,
         {{0, "A1"}, {0, "A1"}, {0, "A1"}}},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case gives an empty database, so patients of an earlier case
        // cannot add conflicts.
        qm::test::PatientsFixture patients;
        for (const PatientRow& row : c.stored)
            patients.Add({row});
        CPatientMatcher matcher(patients.Database());
        const BOOL found = matcher.FindConflicts(c.entered.id, c.entered.otherIds, c.entered.name,
                                                 c.entered.birthDate, c.entered.sex, c.searchOtherIds);
        // An exact match counts as found even without a conflict. Comparing with FALSE turns the
        // BOOL into a bool, so any nonzero value is accepted as true.
        EXPECT_EQ(found != FALSE, c.exact || !c.conflicts.empty());
        EXPECT_EQ(matcher.HasExactMatch() != FALSE, c.exact);
        EXPECT_EQ(Collect(matcher), c.conflicts);
    }
}

TEST(PatientMatcher, ExactMatchIsTheLastIdenticalOneAndResetClears)
{
    qm::test::PatientsFixture patients;
    // The two rows are the same patient apart from letter case. The fifth field does not take part
    // in the identity, so it can tell which of the two was kept.
    patients.Add({{"A1", "SMITH^JOHN", kDob, "M", "first"}, {"A1", "smith^john", kDob, "m", "second"}});
    CPatientMatcher matcher(patients.Database());
    EXPECT_TRUE(matcher.FindConflicts("A1", "", "SMITH^JOHN", kDob, "M", FALSE));
    EXPECT_STREQ(matcher.GetExactMatch().entry.otherPatientIds, "second");
    CArray<tagPatientMatcherConflict> conflicts;
    // With an exact match there is nothing to hand out: the call returns false and the array stays
    // empty.
    EXPECT_FALSE(matcher.CollectConflicts(conflicts));
    EXPECT_EQ(conflicts.GetSize(), 0);
    matcher.Reset();
    EXPECT_FALSE(matcher.HasExactMatch());
}

TEST(PatientMatcher, NothingToCompare)
{
    CKRMDatabasePatients closed;
    CPatientMatcher onClosed(closed);
    EXPECT_FALSE(onClosed.FindConflicts("A1", "", "SMITH^JOHN", kDob, "M", FALSE));

    qm::test::PatientsFixture patients;
    // The database is open here but has no patients yet, which gives the same FALSE as a closed
    // one.
    CPatientMatcher onEmpty(patients.Database());
    EXPECT_FALSE(onEmpty.FindConflicts("A1", "", "SMITH^JOHN", kDob, "M", FALSE));
    patients.Add({{"A1", "SMITH^JOHN", kDob, "M"}});
    // The stored patient now equals the one asked for below, so each FALSE that follows comes from
    // the null argument and not from a lack of data.
    CPatientMatcher matcher(patients.Database());
    EXPECT_FALSE(matcher.FindConflicts("A1", "", "SMITH^JOHN", kDob, nullptr, FALSE));
    EXPECT_FALSE(matcher.FindConflicts(nullptr, "", "SMITH^JOHN", kDob, "M", FALSE));
    EXPECT_FALSE(matcher.FindConflicts("A1", "", nullptr, kDob, "M", FALSE));
}

struct NameCase {
    const char* a;
    const char* b;
    bool similar;
};

TEST(PatientMatcher, SimilarNamesTable)
{
    const NameCase cases[] = {
        // 7 equal characters of 10 is exactly 0.7 in single precision: not similar.
        {"SMITH^ABCDEFGHIJ", "SMITH^ABCDEFGXYZ", false},
        {"SMITH^ABCDEFGHIJ", "SMITH^ABCDEFGHYZ", true},
        {"SMITH^JOHN", "smith^john", true},
        {"SMITH^", "SMITH^JOHN", false},
        {"SMITH", "SMITH", true},
        // family names: 9 of 10 passes 0.9 only above it
        {"ABCDEFGHIJ^ANN", "ABCDEFGHIX^ANN", false},
        {"ABCDEFGHIJKLMNOPQRST^ANN", "ABCDEFGHIJKLMNOPQRSX^ANN", true},
        {"SMITH-JONES^ANN", "JONES^ANN", true},
        {"SMITH-JONES^ANN", "SMITH^ANN", true},
        {"SMITH-JONES^ANN", "^ANN", true},
        {"SMITH^ANN", "^ANN", false},
        // a leading hyphen is not a double-barrelled name
        {"-AB^ANN", "AB^ANN", false},
        {"DOE^JOHN", "DOA^JOHN", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(AreNamesSimilar(c.a, c.b) != FALSE, c.similar) << c.a << " / " << c.b;
    // Letter case is ignored, and everything after the family name has to agree, the third
    // component included.
    EXPECT_TRUE(IsSameExceptFamilyName("DOE^JOHN^Q", "DOA^john^q"));
    EXPECT_FALSE(IsSameExceptFamilyName("DOE^JOHN^Q", "DOA^JOHN^R"));
    // The family names must really differ; a difference in letter case alone is not enough.
    EXPECT_FALSE(IsSameExceptFamilyName("DOE^JOHN", "doe^JOHN"));
}

TEST(PatientMatcher, ConflictTexts)
{
    EXPECT_STREQ(GetPatientConflictText(0), "The patient IDs match");
    // Kind 5 has no text of its own and gets the same wording as a number outside the range, with
    // the number in brackets.
    EXPECT_STREQ(GetPatientConflictText(5), "An unknown conflict was found (5)");
    EXPECT_STREQ(GetPatientConflictText(7), "The patient is the same except the ID numbers are swapped");
    EXPECT_STREQ(GetPatientConflictText(99), "An unknown conflict was found (99)");
}

}  // namespace
