// The auto-match search over a real patient database file: ID prefixes and
// name substrings without regard to case, in database order, and the entry
// built from a record.
#include "databases/auto_match_results.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/ui_application.h"

namespace {

class AutoMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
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
        for (const Row& row : rows) {
            _KRMPatientEntry entry{};
            KRMSetFieldText(entry.patientId, row.id);
            KRMSetFieldText(entry.patientName, row.name);
            KRMSetFieldText(entry.sex, row.sex);
            KRMSetFieldText(entry.speciesDescription, row.species);
            KRMSetFieldText(entry.breedDescription, row.breed);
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
    std::memset(record.entry.otherPatientIds, 'o', sizeof(record.entry.otherPatientIds));
    std::memset(record.entry.sex, 's', sizeof(record.entry.sex));
    _AutoMatchPatientEntry built;
    std::memset(&built, 0x5A, sizeof(built));
    BuildAutoMatchEntry(record, built);
    EXPECT_EQ(std::strlen(built.otherPatientIds), 63u);
    EXPECT_EQ(std::strlen(built.sex), 15u);
    EXPECT_STREQ(built.patientId, "");
    EXPECT_EQ(built.birthDate, 0.0);

    results.Clear();
    EXPECT_EQ(results.GetCount(), 0u);
}

}  // namespace
