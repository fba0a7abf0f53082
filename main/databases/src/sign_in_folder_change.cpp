#include "databases/sign_in_folder_change.h"

#include "configuration/program_configuration.h"
#include "databases/mounted_image_databases.h"
#include "databases/sign_in_files.h"
#include "platform/ui/cursor.h"
#include "utility/path_variables.h"
#include "utility/last_error.h"
#include "utility/translator.h"
#include "utility_ui/message_box.h"

BOOL KRMFolderChangeKeepsSignIn(const char* databaseFolder, const char* supplementalFolder)
{
    const CString supplemental = supplementalFolder ? supplementalFolder : "";
    const CString chosen = OSPExpandPathVariables(supplemental.IsEmpty() ? CString(databaseFolder ? databaseFolder : "")
                                                                         : supplemental);
    const CString current = theConfiguration.GetSupplementalFolder(TRUE);
    if (!KRMFolderHoldsUsersDatabase(current) || IsSameDatabaseFolder(chosen, current))
        return TRUE;
    if (KRMFolderHoldsUsersDatabase(chosen)) {
        // Another installation's users, or a damaged file, would lock everyone out just the same.
        if (KRMFolderUsersDatabaseUsable(chosen))
            return TRUE;
        CString text;
        text.Format(OSPTranslateFormat("%s\n\nNo one could sign in once the program uses that folder.  The current "
                                       "folders are kept.")
                        .GetString(),
                    OSPLastError.GetString());
        OSPMessageBoxWarning(OSPTranslate("Users Database Cannot Be Used There"), "%s", text.GetString());
        return FALSE;
    }
    if (chosen.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Users Database Folder Required"), "%s",
                             OSPTranslate("The users database is kept in the database folder, or in the folder for "
                                          "the non-image related data when one is given.  Please specify one of "
                                          "them before you can accept these options.")
                                 .GetString());
        return FALSE;
    }
    CString question;
    question.Format(OSPTranslateFormat("The folder '%s' holds no users database, so no one could sign in once the "
                                       "program uses it.\n\nCopy the users database of '%s' there, with its password "
                                       "requirements and group permissions?  The original stays where it is.\n\n"
                                       "Yes copies it and accepts the change; No keeps the current folders.")
                        .GetString(),
                    chosen.GetString(), current.GetString());
    if (!OSPMessageBoxYesNo(OSPTranslate("Users Database Not In This Folder"), "%s", question.GetString()))
        return FALSE;
    CWaitCursor wait;
    if (!KRMCopySignInFiles(current, chosen)) {
        CString text;
        text.Format(OSPTranslateFormat("The users database could not be copied: %s\n\nThe current folders are "
                                       "kept.")
                        .GetString(),
                    OSPLastError.GetString());
        OSPMessageBoxWarning(OSPTranslate("Users Database Not Copied"), "%s", text.GetString());
        return FALSE;
    }
    return TRUE;
}
