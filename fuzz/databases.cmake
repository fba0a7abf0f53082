# The record file engine over arbitrary database and change files: open,
# scans in both modes, write, add, delete and conversion.
qm_add_fuzz_target(fuzz_dbyte_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dbyte_file.cpp LIBS qm::databases)
# The database description file "KRMDatabaseInfo.DAT".
qm_add_fuzz_target(fuzz_database_info SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_database_info.cpp LIBS qm::databases)
# The local databases over arbitrary files: open with conversion, refresh,
# iteration, finds and the queues' CSV exports.
qm_add_fuzz_target(fuzz_local_databases SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_local_databases.cpp LIBS qm::databases)
# The users database and its password requirements over arbitrary files:
# open, login, reading every user and the conversion of an earlier list.
qm_add_fuzz_target(fuzz_users_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_users_files.cpp LIBS qm::databases)
# Datasets from outside through the image entry and query filter builders,
# the filter flags, matching and the dataset built back from an entry.
qm_add_fuzz_target(fuzz_image_entries SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_entries.cpp LIBS qm::databases)
# An images database file from outside: mount, index, lookups and scans.
qm_add_fuzz_target(fuzz_images_database SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_images_database.cpp LIBS qm::databases)
# Result blocks of an SQL database plug-in through the binding's reader.
qm_add_fuzz_target(fuzz_sql_result_blocks SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sql_result_blocks.cpp LIBS qm::databases)
# The audit trail cache file over arbitrary bytes: read, removals that
# rewrite it, read again.
qm_add_fuzz_target(fuzz_audit_trail_cache SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_audit_trail_cache.cpp LIBS qm::databases)
# The recently used patients file: read, menu texts, saved and read back.
qm_add_fuzz_target(fuzz_patient_mru_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_patient_mru_file.cpp LIBS qm::databases)
# The notes of interrupted stores and deletions over arbitrary text, with
# and without the image's file and entry, through the start-up repair.
qm_add_fuzz_target(fuzz_image_store_notes SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_image_store_notes.cpp LIBS qm::databases)
