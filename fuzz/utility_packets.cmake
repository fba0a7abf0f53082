# The packet socket's framing of the bytes its peer sends. Only the framing's
# own source is compiled in: the socket itself needs the whole UI layer.
qm_add_fuzz_target(fuzz_packet_framing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_packet_framing.cpp ${PROJECT_SOURCE_DIR}/utility_ui/src/packet_assembly.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/utility_ui/include
  LIBS qm::platform_core)
