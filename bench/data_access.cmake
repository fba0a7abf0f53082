# Data access: 100,000 rows inserted in one transaction and 100,000 keys
# looked up through an index, by the SQLite and storage-engine providers,
# against the same statements on the sqlite3 C API in the same program (and
# the sqlite3 tool running the same SQL script); prints the ratios and the
# peak memory.
add_executable(bench_data_access ${CMAKE_CURRENT_LIST_DIR}/bench_data_access.cpp)
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_data_access PRIVATE KoLib SQLite::SQLite3)
