// What the lists of databases show of a database's file: its size and its
// creation and last modification dates, in the words a user reads.
#pragma once

#include "platform/afx.h"

// The texts of the database file in `folder` (path variables expanded):
// size as a byte size text, dates as "%B %d, %Y" in local time. FALSE, and
// the texts empty, when the folder holds no database file.
BOOL GetDatabaseFileTexts(const char* folder, CString& size, CString& created, CString& modified);
