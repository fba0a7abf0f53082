// The query page's manual data entry: a site that takes its query data from
// a bridging application locks the field pages, and "Allow Data Entry"
// unlocks them for a user with the right or the day's override code.
#include "configuration/program_configuration.h"
#include "databases/permissions.h"
#include "pages/field_list.h"
#include "pages/page_view_query.h"
#include "utility/translator.h"

void CPageViewQuery::EnableDataEntry(BOOL dataEntryAllowed, BOOL enable)
{
    FieldListEnable(&m_fieldList, dataEntryAllowed, enable);
    m_allowEntry.ShowWindow(dataEntryAllowed && enable ? SW_HIDE : SW_SHOW);
}

void CPageViewQuery::AllowDataEntry()
{
    if (theConfiguration.m_manualEntryNeedsPermission) {
        if (!CheckPermission(TRUE, KRM_PERM_MANUAL_DATA_ENTRY, FALSE))
            return;
    } else if (theConfiguration.m_requireOverrideCode && !CheckOverrideCode(OSPTranslate("Allow data entry"))) {
        return;
    }
    EnableDataEntry(TRUE, TRUE);
}
