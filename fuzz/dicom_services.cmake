# Outside input of the DICOM upper layer: the association parser (requests,
# accepts, rejects, aborts), the release parser, and the data parser with the
# message assembler and the streaming reader behind it, each fed in pieces;
# a whole accepted association fed by a loopback peer; and the peer of a print
# or storage commitment job (fuzz_dicom_service_peer, seeds made by
# make_service_peer_seeds.py from whole conversations).
# KoLib's objects are instrumented by the fuzzing build's own flags. Seeds are
# PDUs recorded from DCMTK's echoscu, storescu and storescp, in
# fuzz/corpus/<target>/.
find_package(Qt6 REQUIRED COMPONENTS Gui)
foreach(target fuzz_dicom_associate fuzz_dicom_release fuzz_dicom_pdata)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS kolib_impl Qt6::Gui)
endforeach()
# The loopback peers take the job's listener port from the test helpers'
# header-only port probe.
foreach(target fuzz_dicom_association_peer fuzz_dicom_service_peer)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS kolib_impl Qt6::Gui qm::testsupport)
endforeach()
# "Servers.config" as arbitrary bytes: the server store opens, enumerates,
# applies profiles and saves. Seeds are definitions files.
qm_add_fuzz_target(fuzz_dicom_server_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicom_server_store.cpp
  LIBS kolib_impl Qt6::Gui)
