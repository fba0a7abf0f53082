# The storage engine's SQL dialect and connection texts fed arbitrary text:
# a statement or a clear parse error, never a crash. Only the parser's own
# sources are compiled in, so that they are instrumented.
set(fuzz_data_sql_dir ${PROJECT_SOURCE_DIR}/kolib/data/src)
qm_add_fuzz_target(fuzz_data_sql SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_data_sql.cpp
  ${fuzz_data_sql_dir}/ese_sql_parser.cpp ${fuzz_data_sql_dir}/ese_connection_text.cpp
  INCLUDES ${fuzz_data_sql_dir})
add_custom_command(TARGET fuzz_data_sql POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_data_sql
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/corpus/fuzz_data_sql
          ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_data_sql
  COMMENT "Seeding fuzz_data_sql with dialect statements")

