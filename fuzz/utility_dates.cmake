# The date and time string parser, fed arbitrary text in both orders and
# every single format: no crash, no hang, and only calendar dates come out.
qm_add_fuzz_target(fuzz_date_parser SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_date_parser.cpp LIBS qm::utility)
