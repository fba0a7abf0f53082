# The shell's other applications over arbitrary input: the definitions file
# through its load at start-up, and command lines through the short forms
# and the expansion in sample mode (nothing is written, nothing started).
qm_add_fuzz_target(fuzz_other_app_definitions SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_other_app_definitions.cpp
  LIBS qm::shell)
qm_add_fuzz_target(fuzz_other_app_command_lines SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_other_app_command_lines.cpp
  LIBS qm::shell)
