/*
 * Reads ids from a text file, one to a line, and drops duplicates; the array is emptied even when
 * the file cannot be opened.
 */
#include "preferences/user_list_file.h"

#include "utility/string_array.h"
#include "utility/text_file_reader.h"

namespace qm::preferences {

BOOL ReadUserListFile(const char* path, CStringArray& ids)
{
    ids.RemoveAll();
    COSPTextFileReader reader;
    if (!reader.Open(path))
        return FALSE;
    CString line;
    while (reader.ReadLine(line, false))
        ids.Add(line);
    OSPRemoveDuplicateStrings(ids, TRUE);
    return TRUE;
}

}  // namespace qm::preferences
