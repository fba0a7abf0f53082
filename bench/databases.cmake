# The record file engine against the sqlite3 C API in the same process: add,
# random read and scan of 1032-byte records, both flushing every change.
find_package(SQLite3 QUIET)
if(SQLite3_FOUND AND TARGET qm::databases)
  add_executable(bench_databases ${CMAKE_CURRENT_LIST_DIR}/bench_databases.cpp)
  target_link_libraries(bench_databases PRIVATE qm::databases SQLite::SQLite3)
endif()
# The to-store queue against the sqlite3 C API: queueing, finds, the refresh
# after another writer and the CSV export of the same rows.
if(SQLite3_FOUND AND TARGET qm::databases)
  add_executable(bench_transfer_queues ${CMAKE_CURRENT_LIST_DIR}/bench_transfer_queues.cpp)
  target_link_libraries(bench_transfer_queues PRIVATE qm::databases SQLite::SQLite3)
endif()
# Audit events recorded while the server is down (each rewriting the cache)
# against sqlite3 appending the same packets, one transaction each.
if(SQLite3_FOUND AND TARGET qm::databases)
  add_executable(bench_audit_trail_cache ${CMAKE_CURRENT_LIST_DIR}/bench_audit_trail_cache.cpp)
  target_link_libraries(bench_audit_trail_cache PRIVATE qm::databases SQLite::SQLite3)
endif()
# The local images database against the sqlite3 C API: adding entries, finds
# by SOP UID, queries by patient ID and a patient name pattern scan.
if(SQLite3_FOUND AND TARGET qm::databases)
  add_executable(bench_image_database ${CMAKE_CURRENT_LIST_DIR}/bench_image_database.cpp)
  target_link_libraries(bench_image_database PRIVATE qm::databases SQLite::SQLite3)
endif()
# The auto-match search (patient ID prefix, name substring) over 100,000
# patients against sqlite3's LIKE over the same rows.
if(SQLite3_FOUND AND TARGET qm::databases)
  add_executable(bench_auto_match ${CMAKE_CURRENT_LIST_DIR}/bench_auto_match.cpp)
  target_link_libraries(bench_auto_match PRIVATE qm::databases SQLite::SQLite3)
endif()
# The image database on real DICOM files against DCMTK: intake through
# AddImageFromFile against DCMTK load and save, both flushed, and the
# rebuild of a database from its Images folder against DCMTK reading the
# same files into fixed records.
find_package(DCMTK QUIET CONFIG)
if(DCMTK_FOUND AND TARGET qm::databases)
  add_executable(bench_image_database_files ${CMAKE_CURRENT_LIST_DIR}/bench_image_database_files.cpp)
  target_link_libraries(bench_image_database_files PRIVATE qm::databases DCMTK::dcmdata DCMTK::ofstd)
endif()
