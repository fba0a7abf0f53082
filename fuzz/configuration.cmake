# The configuration store's readers over arbitrary files: the per-computer
# and shared configuration files, the data source list, the selected-teeth
# settings and the site defaults file.
qm_add_fuzz_target(fuzz_configuration_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_configuration_files.cpp
  LIBS qm::configuration)
