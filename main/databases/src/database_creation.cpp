/*
 * Creates an image database on disk in order: the folder, its Images subfolder, the database files
 * through a mount, and the information file last.
 */
#include "databases/database_creation.h"

#include "databases/database_info.h"
#include "databases/image_database.h"
#include "utility/folders.h"
#include "utility/paths_status.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

// Folders that were already created stay when a later step fails. The first message names
// shownFolder rather than folder, so a caller can present the path in another form than the one
// used on disk.
BOOL CreateImageDatabaseFolder(const CString& folder, const CString& shownFolder, const CKRMDatabaseInfo& info)
{
    if (!OSPCreateFolderPath(folder)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Create Database"),
                             OSPTranslateFormat("The new database could not be created.  The following path could "
                                                "not be created.\n\n%s"),
                             shownFolder.GetString());
        return FALSE;
    }
    CString images;
    images.Format("%s/Images", folder.GetString());
    if (!OSPFolderExists(images) && !OSPCreateFolderPath(images)) {
        OSPMessageBoxWarning(OSPTranslate("Read/Write Permission Error"),
                             OSPTranslateFormat("Unable to create the directory '%s'.  Please check the read/write "
                                                "permissions for this drive and then retry the operation."),
                             images.GetString());
        return FALSE;
    }
    // Mounting a folder without database files creates them; the database
    // is closed again when this object goes, before anyone else opens it.
    CKRMDatabase database;
    // A failed mount shows no message from here; the caller only gets FALSE.
    if (!database.Mount(folder))
        return FALSE;
    // Write is called on a copy because info is const.
    CKRMDatabaseInfo written = info;
    // The database itself exists by now, so a failure here only warns and the result is still
    // TRUE.
    if (!written.Write(folder)) {
        OSPMessageBoxWarning(OSPTranslate("Save Database Information"), "%s",
                             OSPTranslate("Error! The database information file could not be written.  Please "
                                          "check your user permissions on the target directory and then retry "
                                          "the operation.")
                                 .GetString());
    }
    return TRUE;
}
