# The record file engine over arbitrary database and change files: open,
# scans in both modes, write, add, delete and conversion. The engine and the
# locking, memory and file layers under it are compiled into the target so
# that they are instrumented.
add_executable(fuzz_dbyte_file
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_dbyte_file.cpp
  ${PROJECT_SOURCE_DIR}/main/databases/src/dbyte_file.cpp
  ${PROJECT_SOURCE_DIR}/main/databases/src/dbyte_change_file.cpp
  ${PROJECT_SOURCE_DIR}/utility/src/file_locking.cpp
  ${PROJECT_SOURCE_DIR}/utility/src/segmented_memory.cpp
  ${PROJECT_SOURCE_DIR}/platform/core/src/crt_file.cpp
  ${PROJECT_SOURCE_DIR}/platform/core/src/byte_range_lock.cpp)
target_link_libraries(fuzz_dbyte_file PRIVATE qm::databases)
target_compile_options(fuzz_dbyte_file PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_dbyte_file PRIVATE -fsanitize=fuzzer,address,undefined)

# The extended demographics text: parse, format, parse again.
add_executable(fuzz_extended_demographics
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_extended_demographics.cpp
  ${PROJECT_SOURCE_DIR}/main/databases/src/extended_demographics.cpp
  ${PROJECT_SOURCE_DIR}/main/databases/src/demographic_code_table.cpp
  ${PROJECT_SOURCE_DIR}/main/databases/src/demographic_flags.cpp
  ${PROJECT_SOURCE_DIR}/main/databases/src/separated_pieces.cpp)
target_link_libraries(fuzz_extended_demographics PRIVATE qm::databases)
target_compile_options(fuzz_extended_demographics PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_extended_demographics PRIVATE -fsanitize=fuzzer,address,undefined)
