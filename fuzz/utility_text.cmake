# Text the utility library reads from outside: language files and command
# lines (the program's and a batch file's).
qm_add_fuzz_target(fuzz_language_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_language_file.cpp LIBS qm::utility)
qm_add_fuzz_target(fuzz_command_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_command_line.cpp LIBS qm::utility)
