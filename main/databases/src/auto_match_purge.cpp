/*
 * Deletes the patients whose last access lies at least a given age in days before a given moment.
 * Months count as 30 days, years as 365, and numbers below 1 as 1.
 */
#include "databases/auto_match_purge.h"

#include <cmath>
#include <vector>

#include "databases/patients_database.h"

LONG AutoMatchPurgeThresholdDays(LONG number, LONG unit)
{
    const LONG count = number < 1 ? 1 : number;
    switch (unit) {
    case 1:
        return count * 30;
    case 2:
        return count * 365;
    default:
        return count;
    }
}

LONG PurgeAutoMatchEntries(CKRMDatabasePatients& patients, LONG number, LONG unit, DATE now)
{
    const LONG threshold = AutoMatchPurgeThresholdDays(number, unit);
    std::vector<LONG> doomed;
    LONG cursor = -1;
    if (patients.GetFirst(cursor)) {
        _KRMPatientRecord record;
        while (patients.GetNext(cursor, &record)) {
            // Rounding to half seconds first keeps floating-point noise from turning exactly 30
            // days into 29 under the floor.
            const double seconds = std::round((now - record.entry.lastAccessed) * 86400.0 * 2.0) / 2.0;
            const double days = std::floor(seconds / 86400.0);
            if (days >= threshold)
                doomed.push_back(record.recordNumber);
        }
    }
    if (doomed.empty() || !patients.DeletePatients(doomed))
        return 0;
    return static_cast<LONG>(doomed.size());
}
