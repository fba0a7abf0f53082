// Database cleaning: images moved out of the image database into the
// configured target folder, either as bare files or as a database of their
// own per day ("<target>/Database <yyyy-mm-dd>"). With "forwarded images
// only", images still waiting in either transfer queue stay. An image leaves
// the database only after its file is safely at the target (copied and
// flushed) and, in database mode, its entry is in the dated database.
#pragma once

#include "platform/afx.h"

class CKRMDatabase;

// The questions, the checks and the move over the program's image database.
void CleanDatabase();

void GetImagesToClean(CKRMDatabase& database, CStringArray& uids);
bool CheckCleaningSpace(CKRMDatabase& database, const CStringArray& uids);
void MoveCleanedImages(CKRMDatabase& database, const CStringArray& uids);
void MoveCleanedImageFiles(CKRMDatabase& database, const CStringArray& uids);
CString GetCleaningDatabaseFolder();
void MoveCleanedImagesToDatabase(CKRMDatabase& database, const CStringArray& uids);

// Copies the file over any file of that name and flushes the copy to the
// disk before answering TRUE; a failed copy leaves no partial target.
BOOL CopyFileFlushed(const char* source, const char* target);
