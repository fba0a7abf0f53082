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
