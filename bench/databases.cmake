# The record file engine against the sqlite3 C API in the same process: add,
# random read and scan of 1032-byte records, both flushing every change.
find_package(SQLite3 QUIET)
if(SQLite3_FOUND AND TARGET qm::databases)
  add_executable(bench_databases ${CMAKE_CURRENT_LIST_DIR}/bench_databases.cpp)
  target_link_libraries(bench_databases PRIVATE qm::databases SQLite::SQLite3)
endif()
