/*
 * Turns the status of a folder's database file into display texts for its size and two dates. The
 * three texts are emptied first, so FALSE leaves them empty.
 */
#include "databases/database_file_texts.h"

#include <time.h>

#include "databases/image_database.h"
#include "platform/file_system.h"
#include "utility/byte_size_text.h"

namespace {

// The date is that of the local time zone, without the time of day, and the day has two digits, as
// in "05".
CString FormatFileDate(const FILETIME& time)
{
    const time_t seconds = static_cast<time_t>(qm::platform::UnixSecondsFromFileTime(time));
    struct tm local {};
    localtime_r(&seconds, &local);
    char text[128] = {};
    strftime(text, sizeof(text), "%B %d, %Y", &local);
    return text;
}

}  // namespace

BOOL GetDatabaseFileTexts(const char* folder, CString& size, CString& created, CString& modified)
{
    size.Empty();
    created.Empty();
    modified.Empty();
    qm::platform::FileStatus status;
    if (!KRMDatabaseExists(folder) || !qm::platform::GetFileStatus(KRMDatabaseFilePath(folder), status))
        return FALSE;
    size = OSPFormatByteSize64(status.size, FALSE);
    created = FormatFileDate(status.created);
    modified = FormatFileDate(status.modified);
    return TRUE;
}
