# The typed readers of the buffered file and the memory file, fed arbitrary
# file contents and read sequences; the two must agree wherever they share a
# reader. The file sources are compiled into the target so that they are
# instrumented whatever flags the rest of the tree was built with.
add_executable(fuzz_typed_readers
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_typed_readers.cpp
  ${PROJECT_SOURCE_DIR}/utility/src/buffered_file.cpp
  ${PROJECT_SOURCE_DIR}/utility/src/memory_file.cpp
  ${PROJECT_SOURCE_DIR}/utility/src/file_header.cpp
  ${PROJECT_SOURCE_DIR}/platform/core/src/crt_file.cpp)
target_link_libraries(fuzz_typed_readers PRIVATE qm::utility)
target_compile_options(fuzz_typed_readers PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_typed_readers PRIVATE -fsanitize=fuzzer,address,undefined)
