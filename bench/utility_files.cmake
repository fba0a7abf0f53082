# Typed writes and reads through the buffered file against a plain stdio
# fwrite/fread loop over the same values; prints the time ratio.
add_executable(bench_typed_io ${CMAKE_CURRENT_LIST_DIR}/bench_typed_io.cpp)
target_link_libraries(bench_typed_io PRIVATE qm::utility)
