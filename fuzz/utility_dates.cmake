# The date and time string parser, fed arbitrary text in both orders and
# every single format: no crash, no hang, and only calendar dates come out.
add_executable(fuzz_date_parser ${CMAKE_CURRENT_LIST_DIR}/fuzz_date_parser.cpp)
target_link_libraries(fuzz_date_parser PRIVATE qm::utility)
target_compile_options(fuzz_date_parser PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(fuzz_date_parser PRIVATE -fsanitize=fuzzer,address,undefined)
