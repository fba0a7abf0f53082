# Answers to the data server discovery ping from any host on the network.
qm_add_fuzz_target(fuzz_ping_response SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ping_response.cpp LIBS qm::shell)
