# KoLib's JSON and ZIP code against Python's json, zip and unzip; prints the
# time ratios and peak memory.
add_executable(bench_documents ${CMAKE_CURRENT_LIST_DIR}/bench_documents.cpp)
target_link_libraries(bench_documents PRIVATE KoLib)
