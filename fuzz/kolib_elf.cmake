# The export-table reader of shared objects, fed arbitrary file bytes: it must
# refuse what it cannot read without touching memory past the file. The
# reader's source is compiled into the target so that it is instrumented
# whatever flags the rest of the tree was built with.
add_executable(fuzz_elf_exports
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_elf_exports.cpp
  ${PROJECT_SOURCE_DIR}/platform/core/src/elf_exports.cpp)
target_include_directories(fuzz_elf_exports PRIVATE ${PROJECT_SOURCE_DIR}/platform/core/include)
target_compile_options(fuzz_elf_exports PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_elf_exports PRIVATE -fsanitize=fuzzer,address,undefined)
