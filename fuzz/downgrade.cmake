# The downgrade tool's reader of backups: one arbitrary file in a backups
# folder, scanned and every record found restored into a scratch application
# folder. The format's sources are compiled in (without the dialog).
qm_add_fuzz_target(fuzz_abu_backups
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_abu_backups.cpp
          ${PROJECT_SOURCE_DIR}/downgrade/src/abu_file.cpp
          ${PROJECT_SOURCE_DIR}/downgrade/src/backup_catalog.cpp
  LIBS qm::utility
  INCLUDES ${PROJECT_SOURCE_DIR}/downgrade/include)
