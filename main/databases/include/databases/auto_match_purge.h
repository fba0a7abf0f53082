// The purge of the auto-match list: patients of the local patient database
// not accessed for a given age are deleted, all in one call.
#pragma once

#include "platform/afx.h"
#include "platform/ole_date_time.h"

class CKRMDatabasePatients;

// Unit 0 days, 1 months (30 days), 2 years (365 days); any other unit
// counts as days. A number below 1 counts as 1.
LONG AutoMatchPurgeThresholdDays(LONG number, LONG unit);
// Deletes every record last accessed at least the threshold in whole days
// before `now` (the difference rounded to the nearest half second first);
// the number deleted.
LONG PurgeAutoMatchEntries(CKRMDatabasePatients& patients, LONG number, LONG unit, DATE now);
