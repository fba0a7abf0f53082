# The typed readers of the buffered file and the memory file, fed arbitrary
# file contents and read sequences; the two must agree wherever they share a
# reader.
qm_add_fuzz_target(fuzz_typed_readers SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_typed_readers.cpp LIBS qm::utility)
