// The name a database folder's description gives, for the data source
// dialog's notes. The descriptions belong to the databases above this
// library, which install the reader at start-up; without it no name is known.
#pragma once

#include <functional>

#include "platform/afx.h"

using DatabaseNameReader = std::function<CString(const char* folder)>;

// Empty when no reader is installed.
CString ReadConfiguredDatabaseName(const char* folder);
// An empty function removes the reader.
void InstallDatabaseNameReader(DatabaseNameReader reader);
