# The shell's outside control over arbitrary input: command lines and batch
# files through the parser and the dispatcher (against a main window that
# only records), hand-over records read from the shared block, the running
# instance's reply frames as the second start reads them, and patient ID
# rules with the IDs and names they meet.
qm_add_fuzz_target(fuzz_shell_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_shell_commands.cpp LIBS qm::shell)
qm_add_fuzz_target(fuzz_shell_hand_over_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_shell_hand_over_record.cpp
  LIBS qm::shell)
qm_add_fuzz_target(fuzz_shell_hand_over_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_shell_hand_over_reply.cpp
  LIBS qm::shell)
qm_add_fuzz_target(fuzz_shell_patient_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_shell_patient_rules.cpp
  LIBS qm::shell)
