# The SQL layer's back ends: SQLite and the ODBC driver manager (unixODBC).
find_package(SQLite3 REQUIRED)
find_package(ODBC REQUIRED)
target_link_libraries(kolib_impl PUBLIC SQLite::SQLite3 ODBC::ODBC)
target_link_libraries(KoLib PRIVATE SQLite::SQLite3 ODBC::ODBC)
# The storage engine back end over the engine stand-in (LMDB).
target_link_libraries(kolib_impl PUBLIC qm::platform_jet)
target_link_libraries(KoLib PRIVATE qm::platform_jet)
