# Hl7Gate's input from the network: MLLP frames cut into arbitrary reads,
# and the message texts inside them.
qm_add_fuzz_target(fuzz_hl7_mllp SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_hl7_mllp.cpp LIBS hl7gate_core)
qm_add_fuzz_target(fuzz_hl7_message SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_hl7_message.cpp LIBS hl7gate_core)
