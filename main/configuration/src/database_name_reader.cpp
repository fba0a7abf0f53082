/*
 * Holds one installable function that reads a database's name from its folder; without a function
 * or a folder the name is empty.
 */
#include "configuration/database_name_reader.h"

namespace {
DatabaseNameReader& Installed()
{
    // Created on first use, so it is ready even if a reader is installed during static
    // initialisation.
    static DatabaseNameReader reader;
    return reader;
}
}  // namespace

CString ReadConfiguredDatabaseName(const char* folder)
{
    const DatabaseNameReader& reader = Installed();
    return reader && folder ? reader(folder) : CString();
}

void InstallDatabaseNameReader(DatabaseNameReader reader) { Installed() = std::move(reader); }
