/*
 * Provides the steps for showing and changing a list of database folders, from row texts and tree
 * rows to choosing, editing, removing and moving entries. The list is an array of folders as
 * entered; path variables are expanded for the checks and reads on disk. A tree row carries its
 * array index as item data, which leads from a selection back to its entry. The functions that
 * change the array do not touch the tree, so its rows have to be brought up to date afterwards.
 */
#include "databases/database_list_editing.h"

#include "configuration/select_directory_dlg.h"
#include "databases/database_file_texts.h"
#include "databases/database_info_dlg.h"
#include "databases/image_database.h"
#include "databases/mounted_image_databases.h"
#include "utility/file_names.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/translator.h"

namespace {

const char* const kAlreadyListedText = "The selected directory already existed in the databases list.";

void Information(const char* caption, const char* text)
{
    OSPMessageBoxInfo(OSPTranslate(caption), "%s", OSPTranslate(text).GetString());
}

// The folder dialog, starting in `start`; FALSE on Cancel.
BOOL AskFolder(CWnd* parent, const char* prompt, const CString& start, BOOL mustExist, CString& folder)
{
    CSelectDirectoryDlg chooser(parent);
    chooser.prompt = OSPTranslate(prompt);
    chooser.directory = start;
    chooser.mustExist = mustExist;
    if (chooser.DoModal() != IDOK)
        return FALSE;
    // Written only on OK, so a cancelled dialog leaves the caller's value alone.
    folder = chooser.directory;
    return TRUE;
}

}  // namespace

// The name falls back to the folder as typed when the information file gives none, so an
// unreachable folder still shows up under what the user entered. valid depends on the database
// file alone, not on the information file.
DatabaseRowTexts ReadDatabaseRowTexts(const CString& entered)
{
    DatabaseRowTexts texts;
    texts.folder = OSPExpandPathVariables(entered);
    texts.info.Read(texts.folder);
    texts.name = texts.info.m_databaseName.IsEmpty() ? entered : texts.info.m_databaseName;
    texts.valid = GetDatabaseFileTexts(texts.folder, texts.size, texts.created, texts.modified);
    return texts;
}

HTREEITEM InsertDatabaseRow(COCTRLPTreeViewCtrl& list, int index, const DatabaseRowTexts& texts)
{
    const HTREEITEM row = list.InsertItem(texts.name);
    // The row stores a position, not the folder. Once entry 0 is removed from the array, the row
    // that carries 1 stands for what is now entry 0, until the rows are renumbered.
    list.SetItemData(row, static_cast<DWORD>(index), 0);
    const CKRMDatabaseInfo& info = texts.info;
    const CString* cells[] = {&info.m_description, &info.m_address, &info.m_department, &info.m_contactInformation,
                              &info.m_generalNotes};
    // Column 0 is the row's own text, the name, so cell c goes to column c + 1: the description to
    // column 1, the general notes to column 5.
    for (int c = 0; c < 5; ++c)
        list.SetItemText(row, c + 1, *cells[c]);
    return row;
}

// The handlers hold copies of both callbacks, so the arguments may be temporaries, but whatever
// the callbacks refer to must live as long as the handlers can run. Two messages lead to
// selectionChanged, so it must cope with repeated calls.
void MapDatabaseListMessages(CWnd& owner, const std::function<void()>& selectionChanged,
                             const std::function<void()>& open)
{
    for (UINT message : {OCTRLP_TVN_SELCHANGED, OCTRLP_TVN_RELEASED}) {
        owner.MapMessage(message, [selectionChanged](WPARAM, LPARAM) -> LRESULT {
            selectionChanged();
            return 0;
        });
    }
    owner.MapMessage(OCTRLP_TVN_DBLCLK, [open](WPARAM, LPARAM) -> LRESULT {
        open();
        return 0;
    });
}

BOOL IsDatabaseListed(const CStringArray& listed, const char* folder)
{
    for (INT_PTR i = 0; i < listed.GetSize(); ++i) {
        if (IsSameDatabaseFolder(listed[i], folder))
            return TRUE;
    }
    return FALSE;
}

HTREEITEM FindDatabaseRow(COCTRLPTreeViewCtrl& list, int index)
{
    for (HTREEITEM row = list.GetChildItem(TVI_ROOT); row; row = list.GetNextSiblingItem(row)) {
        if (static_cast<int>(list.GetItemData(row) & 0xFFFFFFFFu) == index)
            return row;
    }
    return nullptr;
}

// Gives -1 for no selection and for a row left over from a longer list: with 3 entries, a stored 2
// is returned and a stored 3 is refused.
int SelectedDatabaseIndex(COCTRLPTreeViewCtrl& list, const CStringArray& listed)
{
    const HTREEITEM row = list.GetFirstSelectedItem();
    if (!row)
        return -1;
    const int index = static_cast<int>(list.GetItemData(row) & 0xFFFFFFFFu);
    return index < listed.GetSize() ? index : -1;
}

// The dialog works on its own copy of info, which is copied back only on OK.
BOOL AskDatabaseInformation(CWnd* parent, const CString& folder, CKRMDatabaseInfo& info)
{
    CDatabaseInfoDlg dialog(parent);
    dialog.m_folder = folder;
    dialog.m_info = info;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    info = dialog.m_info;
    return TRUE;
}

// The disk is checked before the list, so a listed folder whose database is gone is reported as
// not valid. lastChosen moves on only when both checks pass; folder may already hold the refused
// choice when FALSE is returned.
BOOL ChooseExistingDatabaseFolder(CWnd* parent, const CStringArray& listed, CString& lastChosen, CString& folder)
{
    if (!AskFolder(parent, "Select the target directory where the database can be found", lastChosen, TRUE, folder))
        return FALSE;
    if (!KRMDatabaseExists(OSPExpandPathVariables(folder))) {
        Information("Selected Directory Not A Valid Database",
                    "The selected directory does not seem to contain a valid database.");
        return FALSE;
    }
    if (IsDatabaseListed(listed, folder)) {
        Information("Selected Directory Already Exists", kAlreadyListedText);
        return FALSE;
    }
    lastChosen = folder;
    return TRUE;
}

// The folder need not exist yet, hence mustExist is FALSE; nothing is created here. Unlike the
// choice of an existing database, this leaves lastChosen to the caller.
BOOL ChooseNewDatabaseFolder(CWnd* parent, const CStringArray& listed, const CString& lastChosen, CString& folder)
{
    if (!AskFolder(parent, "Enter the directory for the new database", lastChosen, FALSE, folder))
        return FALSE;
    if (IsDatabaseListed(listed, folder)) {
        Information("Selected Directory Already Exists", kAlreadyListedText);
        return FALSE;
    }
    if (KRMDatabaseExists(OSPExpandPathVariables(folder))) {
        Information("Selected Directory Already Contains A Database",
                    "The selected directory seems to contain a valid database.  A new database cannot be specified "
                    "in the target directory.");
        return FALSE;
    }
    return TRUE;
}

BOOL AskNamedDatabaseFolder(CWnd* parent, const CStringArray& listed, const CString& root, CKRMDatabaseInfo& info,
                            CString& folder)
{
    // Ends only on Cancel or with a free folder. info keeps the accepted texts between rounds, so
    // after a clash the dialog opens with them and the user needs to change just the name.
    // Cancelling after a clash leaves those texts in info.
    for (;;) {
        if (!AskDatabaseInformation(parent, root, info))
            return FALSE;
        // Spaces and dots become "_" too, so the name can never lead out of
        // the root. The list keeps the root as typed; the disk sees it expanded.
        folder.Format("%s/%s", root.GetString(), OSPMakeSafeFileName(info.m_databaseName, FALSE, FALSE).GetString());
        if (IsDatabaseListed(listed, folder)) {
            OSPMessageBoxInfo(OSPTranslate("Specified Database/Directory Already Exists"),
                              OSPTranslateFormat("The specified database/directory already existed in the databases "
                                                 "list.\n\n%s"),
                              folder.GetString());
            continue;
        }
        if (KRMDatabaseExists(OSPExpandPathVariables(folder))) {
            OSPMessageBoxInfo(OSPTranslate("Specified Directory Already Contains A Database"),
                              OSPTranslateFormat("The specified database/directory seems to contain a valid database. "
                                                 " A new database cannot be specified in the target directory.\n\n%s"),
                              folder.GetString());
            continue;
        }
        return TRUE;
    }
}

// TRUE means that the user accepted the dialog; a failed write is reported by a message here and
// does not change the result.
BOOL EditDatabaseInformation(CWnd* parent, const CString& entered, BOOL warnInvalid)
{
    if (!OSPMessageBoxYesNo(OSPTranslate("Edit Database Information"),
                            OSPTranslateFormat("Are you sure that you want to edit the information associated with "
                                               "this database?\n\n%s"),
                            entered.GetString()))
        return FALSE;
    const CString folder = OSPExpandPathVariables(entered);
    if (!KRMDatabaseExists(folder)) {
        const CString invalid = OSPTranslate("An invalid database path was specified.  Please select a valid "
                                             "database path and then retry the operation.");
        if (warnInvalid)
            OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s", invalid.GetString());
        else
            OSPMessageBoxInfo(OSPTranslate("Edit Database Information"), "%s", invalid.GetString());
        return FALSE;
    }
    CKRMDatabaseInfo info;
    // Loading the record first also brings in the identifier, which the dialog does not show; were
    // it empty, WriteFile would give the database a new one.
    info.Read(folder);
    if (!AskDatabaseInformation(parent, entered, info))
        return FALSE;
    if (!info.Write(folder)) {
        OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s",
                             OSPTranslate("Error! The database information file could not be written.  Please "
                                          "check your user permissions on the target directory and then retry the "
                                          "operation.")
                                 .GetString());
    }
    return TRUE;
}

BOOL RemoveListedDatabase(CStringArray& listed, int index)
{
    // The index is tested first because the question quotes listed[index]; the -1 of
    // SelectedDatabaseIndex ends here without a question.
    if (index < 0 || index >= listed.GetSize() ||
        !OSPMessageBoxYesNo(OSPTranslate("Remove Database Search"),
                            OSPTranslateFormat("Are you sure you want to remove the following database from your "
                                               "search list?\n\n%s"),
                            listed[index].GetString()))
        return FALSE;
    listed.RemoveAt(index);
    return TRUE;
}

BOOL MoveListedDatabase(CStringArray& listed, int index, int delta)
{
    const int target = index + delta;
    if (listed.GetSize() < 2 || index < 0 || target < 0 || target >= listed.GetSize())
        return FALSE;
    const CString moved = listed[index];
    // The target needs no correction for the removal. Moving index 1 of A, B, C, D by 2 gives
    // target 3: removal leaves A, C, D, and inserting at 3 gives A, C, D, B.
    listed.RemoveAt(index);
    listed.InsertAt(target, moved);
    return TRUE;
}

BOOL AddMissingPrimaryDatabase(CStringArray& listed, const CString& primary)
{
    // With no primary set, or one already listed, there is no message and no duplicate; TRUE tells
    // the caller that the array grew.
    if (primary.IsEmpty() || IsDatabaseListed(listed, primary))
        return FALSE;
    Information("Primary Database Will Be Added",
                "The primary database selected in the Database Engine settings does not appear in this list.  It "
                "will automatically be added to the list of viable datbases.");
    listed.Add(primary);
    return TRUE;
}
