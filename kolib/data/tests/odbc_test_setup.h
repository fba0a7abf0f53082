// A private ODBC set-up for the tests: the SQLite ODBC driver registered in an
// odbcinst.ini of our own under ODBCSYSINI, never the machine's. Free of the
// library's headers, so that the driver tests may include the ODBC headers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/isolated_folders.h"

namespace datatest {

// The SQLite ODBC driver registered in a private odbcinst.ini; the driver
// manager reads ODBCSYSINI once, so one folder serves the whole process.
inline const std::filesystem::path& OdbcFolder()
{
    static qm::test::TempFolder folder("qm-odbc");
    static bool written = [] {
        std::ofstream(folder / "odbcinst.ini") << "[SQLite3]\nDescription=SQLite3 ODBC Driver\n"
                                                  "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        std::ofstream(folder / "odbc.ini") << "";
        setenv("ODBCSYSINI", folder.path().c_str(), 1);
        setenv("ODBCINI", (folder / "user-odbc.ini").c_str(), 1);
        return true;
    }();
    (void)written;
    return folder.path();
}

inline bool OdbcDriverInstalled()
{
    return std::filesystem::exists("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
}

inline std::string OdbcConnection(const std::filesystem::path& file)
{
    OdbcFolder();
    return "Driver=SQLite3;Database=" + file.string();
}

}  // namespace datatest
