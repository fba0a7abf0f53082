# Verback's backup and restore of a 100 MB file against cp of the same file.
add_executable(bench_verback_copies ${CMAKE_CURRENT_LIST_DIR}/bench_verback_copies.cpp)
target_link_libraries(bench_verback_copies PRIVATE qm::downgrade)
