# The record file engine over arbitrary database and change files: open,
# scans in both modes, write, add, delete and conversion.
qm_add_fuzz_target(fuzz_dbyte_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dbyte_file.cpp LIBS qm::databases)

# The extended demographics text: parse, format, parse again.
qm_add_fuzz_target(fuzz_extended_demographics SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_extended_demographics.cpp
  LIBS qm::databases)
