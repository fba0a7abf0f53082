// The auto-match search over a real patient database file: ID prefixes and
// name substrings without regard to case, in database order, and the entry
// built from a record.
#include "databases/auto_match_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/ui_application.h"

namespace {

// Each test runs on a new file holding the four patients below. The members are declared in the
// order they depend on each other: results is built from the address of patients, so it is
// constructed after the database and destroyed before it, and folder outlives both.
class AutoMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The configuration is global to the process, so TearDown sets 1 again; a 0 left here
        // would carry over into later tests.
        theConfiguration.m_databaseAccessScheme = 0;
        ASSERT_TRUE(patients.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
        struct Row {
            const char *id, *name, *sex, *species, *breed;
        } rows[] = {
            {"AB-100", "SMITH^JOHN", "M", "", ""},
            {"ab-200", "JONES^MARY^ANN", "F", "", ""},
            {"XAB-3", "BLACKSMITH^ANNA", "F", "CANINE", "BEAGLE"},
            {"Q4", "LI", "O", "", ""},
        };
        // Searches return database order, so the order of these rows is part of the expected
        // lists: "ab" must give AB-100 first, then ab-200.
        for (const Row& row : rows) {
            _KRMPatientEntry entry{};
            KRMSetFieldText(entry.patientId, row.id);
            KRMSetFieldText(entry.patientName, row.name);
            KRMSetFieldText(entry.sex, row.sex);
            KRMSetFieldText(entry.speciesDescription, row.species);
            KRMSetFieldText(entry.breedDescription, row.breed);
            // 20000.5 has an exact binary form, so the tests can compare it for equality after its
            // trip through the file.
            entry.birthDate = 20000.5;
            ASSERT_TRUE(patients.AddPatient(&entry)) << row.id;
        }
    }
    void TearDown() override
    {
        patients.Close();
        theConfiguration.m_databaseAccessScheme = 1;
    }
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (DWORD i = 0; i < results.GetCount(); ++i)
            ids.push_back(results.GetEntry(i)->patientId);
        return ids;
    }

    qm::test::DatabaseFolder folder;
    CKRMDatabasePatients patients;
    CAutoMatchResults results{&patients};
};

TEST_F(AutoMatch, IdPrefixesAndNameSubstringsIgnoreCase)
{
    // An empty text finds nothing, although it is a prefix of every ID. "^mary" shows that names
    // are searched as stored, carets included, and "an" that a match may lie in a later component:
    // JONES^MARY^ANN and BLACKSMITH^ANNA.
    struct Case {
        bool byId;
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {true, "ab", {"AB-100", "ab-200"}},  // XAB-3 holds it, but not at the start
        {true, "AB-1", {"AB-100"}},
        {true, "q4x", {}},
        {true, "", {}},
        {false, "smith", {"AB-100", "XAB-3"}},
        {false, "^mary", {"ab-200"}},
        {false, "an", {"ab-200", "XAB-3"}},
        {false, "zz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One results object serves every case, so each search must drop what the one before it
        // found: "q4x" follows a search with one hit and must leave none.
        const DWORD count = c.byId ? results.SearchByID(c.text) : results.SearchByName(c.text);
        EXPECT_EQ(count, c.ids.size());
        EXPECT_EQ(Ids(), c.ids);
    }
}

TEST_F(AutoMatch, EntriesSplitTheNameAndCarryTheAnimal)
{
    ASSERT_EQ(results.SearchByName("blacksmith"), 1u);
    const _AutoMatchPatientEntry* entry = results.GetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->givenName, "ANNA");
    EXPECT_STREQ(entry->familyName, "BLACKSMITH");
    EXPECT_STREQ(entry->speciesCode, "CANINE");
    EXPECT_STREQ(entry->breedCode, "BEAGLE");
    EXPECT_EQ(entry->birthDate, 20000.5);
    EXPECT_EQ(results.GetDisplayName(0), CString("BLACKSMITH^ANNA"));
    EXPECT_EQ(results.GetEntry(1), nullptr);
    EXPECT_TRUE(results.GetDisplayName(1).IsEmpty());

    // A long field is cut to its width less one byte, terminated.
    _KRMPatientRecord record{};
    // Filled to the last byte, these fields have no terminator of their own, so the builder must
    // stop at the field width.
    std::memset(record.entry.otherPatientIds, 'o', sizeof(record.entry.otherPatientIds));
    std::memset(record.entry.sex, 's', sizeof(record.entry.sex));
    _AutoMatchPatientEntry built;
    // A nonzero pattern exposes bytes the builder leaves unwritten: the empty patientId and the
    // 0.0 birth date can come only from BuildAutoMatchEntry.
    std::memset(&built, 0x5A, sizeof(built));
    BuildAutoMatchEntry(record, built);
    EXPECT_EQ(std::strlen(built.otherPatientIds), 63u);
    EXPECT_EQ(std::strlen(built.sex), 15u);
    EXPECT_STREQ(built.patientId, "");
    EXPECT_EQ(built.birthDate, 0.0);

    results.Clear();
    EXPECT_EQ(results.GetCount(), 0u);
}

// Stored texts of every shape, through the file and the search: each entry
// is the expected one byte for byte (texts cut at their NUL or their width
// less one, the name split at its carets, zeros after every text and not
// what a field held past its NUL).
TEST_F(AutoMatch, EntriesOfEdgeRecordsAreExactToTheByte)
{
    // Copies raw bytes, so an embedded NUL and what follows it reach the record, and a text as
    // long as the field leaves no terminator. Longer ones are cut at the width.
    auto stored = [](char* field, size_t width, const std::string& bytes) {
        std::memset(field, 0, width);
        std::memcpy(field, bytes.data(), std::min(width, bytes.size()));
    };
    struct Case {
        std::string id, name, others, sex;
        const char *expectedId, *family, *given, *expectedOthers, *expectedSex;
    };
    const std::string full64(64, 'N');
    const std::string caretLast = std::string(63, 'F') + "^";
    // 64 characters in all. The name is split before it is cut: all 62 G survive as the given
    // name, where a cut to 63 first would leave 61.
    const std::string longGiven = "X^" + std::string(62, 'G');
    // Where a text fills its field, the expected column holds only ""; the loop below puts the
    // matching cut text in its place.
    const Case cases[] = {
        {"EDGE1", "SMITH^JOHN", "", "M", "EDGE1", "SMITH", "JOHN", "", "M"},
        {"Edge2", "^JOHN", "O1,O2", "F", "Edge2", "", "JOHN", "O1,O2", "F"},
        {"edge3", "SMITH^", "", "", "edge3", "SMITH", "", "", ""},
        {"EDGE4", "A^B^C", "", "", "EDGE4", "A", "B", "", ""},
        {"EDGE5", full64, std::string(64, 'o'), std::string(16, 's'), "EDGE5", "", "", "", ""},
        {"EDGE6", caretLast, "", "", "EDGE6", "", "", "", ""},
        {"EDGE7", longGiven, "", "", "EDGE7", "X", "", "", ""},
        {std::string("EDGE8\0junk", 10), std::string("LI\0ZZZ^Q", 8), std::string("\0seen", 5), "O", "EDGE8",
         "LI", "", "", "O"},
        {"EDGE9", "^^", "", "", "EDGE9", "", "", "", ""},
        {std::string(64, 'E'), "W^V", "", "", "", "W", "V", "", ""},
    };
    // The texts that fill their fields are cut to the width less one.
    const std::string cutName(63, 'N'), cutCaret(63, 'F'), cutGiven(62, 'G'), cutOthers(63, 'o'), cutSex(15, 's');
    const std::string cutId(63, 'E');
    std::vector<_AutoMatchPatientEntry> expected;
    for (const Case& c : cases) {
        _KRMPatientEntry entry{};
        stored(entry.patientId, sizeof entry.patientId, c.id);
        stored(entry.patientName, sizeof entry.patientName, c.name);
        stored(entry.otherPatientIds, sizeof entry.otherPatientIds, c.others);
        stored(entry.sex, sizeof entry.sex, c.sex);
        entry.birthDate = 30000.25;
        ASSERT_TRUE(patients.AddPatient(&entry)) << c.expectedId;
        _AutoMatchPatientEntry want;
        // Zeroed as a whole because the memcmp below also compares what lies after each NUL;
        // strcpy then writes only a text and its terminator.
        std::memset(&want, 0, sizeof want);
        std::strcpy(want.patientId, c.id.size() == 64 ? cutId.c_str() : c.expectedId);
        std::strcpy(want.familyName,
                    c.name == full64 ? cutName.c_str() : c.name == caretLast ? cutCaret.c_str() : c.family);
        std::strcpy(want.givenName, c.name == longGiven ? cutGiven.c_str() : c.given);
        std::strcpy(want.otherPatientIds, c.others.size() == 64 ? cutOthers.c_str() : c.expectedOthers);
        std::strcpy(want.sex, c.sex.size() == 16 ? cutSex.c_str() : c.expectedSex);
        want.birthDate = 30000.25;
        expected.push_back(want);
    }
    // EDGE1 to EDGE9 match in whatever case; "E" adds the ID of 64 E and makes ten. None of the
    // SetUp IDs begins with E, so result i belongs to cases[i].
    ASSERT_EQ(results.SearchByID("edge"), 9u);
    ASSERT_EQ(results.SearchByID("E"), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].expectedId);
        const _AutoMatchPatientEntry* got = results.GetEntry(static_cast<DWORD>(i));
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got->patientId, expected[i].patientId);
        EXPECT_STREQ(got->familyName, expected[i].familyName);
        EXPECT_STREQ(got->givenName, expected[i].givenName);
        EXPECT_STREQ(got->otherPatientIds, expected[i].otherPatientIds);
        EXPECT_STREQ(got->sex, expected[i].sex);
        // The checks above name the field that differs; this one also covers the species and breed
        // codes, which must be all zero here.
        EXPECT_EQ(std::memcmp(got, &expected[i], sizeof *got), 0);
    }
    // By name too, and the stored bytes past a NUL are never searched.
    EXPECT_EQ(results.SearchByName("zzz"), 0u);
    // EDGE7 holds both characters, but with the caret before the G, and no other name has a G at
    // all.
    EXPECT_EQ(results.SearchByName("g^"), 0u);
    EXPECT_EQ(results.SearchByName("x^gg"), 1u);
    EXPECT_EQ(std::memcmp(results.GetEntry(0), &expected[6], sizeof expected[6]), 0);
}

}  // namespace
