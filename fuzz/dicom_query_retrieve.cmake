# The peer of a query or C-GET job as arbitrary bytes (seeds made by
# make_query_retrieve_peer_seeds.py from whole conversations).
find_package(Qt6 REQUIRED COMPONENTS Gui)
qm_add_fuzz_target(fuzz_dicom_query_retrieve_peer SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicom_query_retrieve_peer.cpp
  LIBS kolib_impl Qt6::Gui qm::testsupport)
