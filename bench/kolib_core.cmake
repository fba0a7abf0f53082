# KoLib object and string costs through the exports, against std::shared_ptr
# copies and std::string construction; prints the time ratios.
add_executable(bench_kolib_objects ${CMAKE_CURRENT_LIST_DIR}/bench_kolib_objects.cpp)
target_link_libraries(bench_kolib_objects PRIVATE KoLib)
