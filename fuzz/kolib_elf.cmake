# The export-table reader of shared objects, fed arbitrary file bytes: it must
# refuse what it cannot read without touching memory past the file.
qm_add_fuzz_target(fuzz_elf_exports SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_elf_exports.cpp LIBS qm::platform_core)
