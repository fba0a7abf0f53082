# The compressed container's LZW decoder, fed arbitrary code streams, and the
# coder and decoder together, fed arbitrary data that must come back unchanged.
qm_add_fuzz_target(fuzz_container SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_container.cpp LIBS qm::utility)
