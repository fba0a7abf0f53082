# The patient conflict search over 100,000 patients against the sqlite3 C
# API scanning the same rows with the same predicates in the same process.
if(SQLite3_FOUND AND TARGET qm::shell)
  add_executable(bench_patient_conflicts ${CMAKE_CURRENT_LIST_DIR}/bench_patient_conflicts.cpp)
  target_link_libraries(bench_patient_conflicts PRIVATE qm::shell SQLite::SQLite3)
endif()
