# "StudyDescriptions.TXT" over arbitrary bytes: loaded, saved and loaded again.
qm_add_fuzz_target(fuzz_study_descriptions SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_study_descriptions.cpp
  LIBS qm::shell)
