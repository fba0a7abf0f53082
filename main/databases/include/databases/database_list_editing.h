// The steps every editor of the list of local image databases takes on its
// working copy of the list: the "Multiple Databases" dialog and the
// preferences' multiple-database page ask the same questions, check the
// same folders and say the same things, so they do it here. Each editor
// keeps its own list control, its own columns and when it refreshes.
#pragma once

#include <functional>

#include "controls/tree_view.h"
#include "databases/database_info.h"
#include "platform/afx.h"

class CWnd;

// What a list row of database `entered` (as typed, path variables kept)
// shows: the information file's texts (empty where it has none), the row
// name (the database name, else the folder as typed) and the file texts
// (`valid` FALSE, and them empty, where the folder holds no database).
struct DatabaseRowTexts {
    CString folder;  // `entered` with its path variables expanded
    CKRMDatabaseInfo info;
    CString name;
    CString size, created, modified;
    BOOL valid = FALSE;
};
DatabaseRowTexts ReadDatabaseRowTexts(const CString& entered);
// A row named `texts.name` carrying working-list index `index` as its data,
// the description, address, department, contact and notes in columns 1 to 5;
// the columns after those are each editor's own.
HTREEITEM InsertDatabaseRow(COCTRLPTreeViewCtrl& list, int index, const DatabaseRowTexts& texts);

// The list tells of selection changes and releases (the selection may have
// changed) and of double clicks (edit the entry) by messages posted to its
// owner.
void MapDatabaseListMessages(CWnd& owner, const std::function<void()>& selectionChanged,
                             const std::function<void()>& open);

// Whether `folder` is one of `listed` (same database folder, however typed).
BOOL IsDatabaseListed(const CStringArray& listed, const char* folder);

// The list's row whose item data is working-list index `index`, or nullptr
// (rows are sorted by name, so row order is not list order).
HTREEITEM FindDatabaseRow(COCTRLPTreeViewCtrl& list, int index);
// The working-list index of the selected row, -1 when none is selected.
int SelectedDatabaseIndex(COCTRLPTreeViewCtrl& list, const CStringArray& listed);

// The information dialog for a database in `folder`, starting from `info`;
// FALSE, `info` untouched, on Cancel.
BOOL AskDatabaseInformation(CWnd* parent, const CString& folder, CKRMDatabaseInfo& info);

// Asks for the folder of an existing database not yet listed, starting in
// and then remembering `lastChosen`. FALSE, after saying why where it was
// not a good one, when nothing is to be added.
BOOL ChooseExistingDatabaseFolder(CWnd* parent, const CStringArray& listed, CString& lastChosen, CString& folder);
// Asks for the folder (as typed) of a new database: not listed, and holding
// no database yet. FALSE, after saying why where it was refused.
BOOL ChooseNewDatabaseFolder(CWnd* parent, const CStringArray& listed, const CString& lastChosen, CString& folder);
// Asks for a new database's information until its name makes a folder under
// `root` that is neither listed nor already a database: `folder` is then
// root/name as typed (the name made a safe file name, so it never leads out
// of the root). FALSE when the operator cancels the information dialog.
BOOL AskNamedDatabaseFolder(CWnd* parent, const CStringArray& listed, const CString& root, CKRMDatabaseInfo& info,
                            CString& folder);

// Asks, then edits the information of database `entered` in place on disk.
// An invalid folder is told in a warning box where `warnInvalid`, else in an
// information box. TRUE when the dialog was accepted (the list shows the
// new texts then, even where writing them failed and was told).
BOOL EditDatabaseInformation(CWnd* parent, const CString& entered, BOOL warnInvalid);

// Takes entry `index` out of `listed` once the operator agrees; FALSE
// (nothing removed) without an entry there or on No.
BOOL RemoveListedDatabase(CStringArray& listed, int index);

// Moves entry `index` of `listed` by `delta` places; FALSE (nothing moved)
// where either end would be outside the list.
BOOL MoveListedDatabase(CStringArray& listed, int index, int delta);

// The primary database always stands in an enabled list: where `primary`
// is missing from `listed` it is added, after telling the operator so.
// TRUE when it was added.
BOOL AddMissingPrimaryDatabase(CStringArray& listed, const CString& primary);
