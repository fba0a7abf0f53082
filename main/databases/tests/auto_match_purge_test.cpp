// The auto-match purge over a real patient database file: ages around the
// threshold, the half-second rounding, units and a number of 0.
#include "databases/auto_match_purge.h"

#include <gtest/gtest.h>

#include <string>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ole_date_time.h"

namespace {

// Checks the purge at two levels: whole runs over a database file made afresh for each case, and
// the threshold arithmetic on its own. A run stores one record of a chosen age and one accessed at
// the very moment of the purge, purges, then looks up both IDs to see which is left. Dates count
// in days, so a second is 1/86400.
constexpr double kSecond = 1.0 / 86400.0;

TEST(AutoMatchPurge, DeletesRecordsAtLeastTheThresholdOld)
{
    theConfiguration.m_databaseAccessScheme = 0;
    struct Case {
        const char* what;
        LONG number, unit;
        // Days between the last access and the purge. The two fractional cases put the rounding
        // cut between 0.2 and 0.3 seconds short of the threshold.
        double ageDays;
        bool deleted;
    } cases[] = {
        {"59 days, 2 months", 2, 1, 59.0, false},
        {"60 days, 2 months", 2, 1, 60.0, true},
        {"61 days, 2 months", 2, 1, 61.0, true},
        {"just under 60 days rounds down", 2, 1, 60.0 - 0.3 * kSecond, false},
        {"within a quarter second rounds up", 2, 1, 60.0 - 0.2 * kSecond, true},
        {"a number of 0 counts as 1 day", 0, 0, 1.0, true},
        {"a number of 0, half a day", 0, 0, 0.5, false},
        {"an unknown unit counts as days", 3, 7, 3.0, true},
        {"1 year, 364 days", 1, 2, 364.0, false},
        {"1 year, 365 days", 1, 2, 365.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qm::test::DatabaseFolder folder;
        CKRMDatabasePatients patients;
        ASSERT_TRUE(patients.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
        // A fixed moment, also passed to the purge, keeps the ages independent of the clock.
        const DATE now = COleDateTime(2024, 3, 1, 12, 0, 0);
        const struct {
            const char* id;
            DATE accessed;
        } rows[] = {{"OLD", now - c.ageDays}, {"TODAY", now}};
        for (const auto& row : rows) {
            _KRMPatientEntry entry{};
            KRMSetFieldText(entry.patientId, row.id);
            KRMSetFieldText(entry.patientName, "DOE^JO");
            entry.lastAccessed = row.accessed;
            ASSERT_TRUE(patients.AddPatient(&entry));
        }
        EXPECT_EQ(PurgeAutoMatchEntries(patients, c.number, c.unit, now), c.deleted ? 1 : 0);
        std::vector<_KRMPatientRecord> found;
        EXPECT_EQ(patients.FindByIdPrefix("OLD", found), c.deleted ? 0 : 1);
        // The lookup adds to the vector already holding the OLD result and returns the total, so a
        // surviving OLD gives 1 + 1 = 2.
        EXPECT_EQ(patients.FindByIdPrefix("TODAY", found), c.deleted ? 1 : 2);
        patients.Close();
    }
    theConfiguration.m_databaseAccessScheme = 1;
}

TEST(AutoMatchPurge, ThresholdsByUnit)
{
    // Numbers below 1 count as 1, so -5 of unit 1 gives 30 days; 3 of unit 2 gives 3 * 365 = 1095;
    // the unknown unit 9 counts single days.
    const struct {
        LONG number, unit, days;
    } cases[] = {{1, 0, 1}, {0, 0, 1}, {-5, 1, 30}, {2, 1, 60}, {3, 2, 1095}, {4, 9, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoMatchPurgeThresholdDays(c.number, c.unit), c.days) << c.number << " " << c.unit;
}

}  // namespace
