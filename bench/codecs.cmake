# Frame decoding of the library codecs (JPEG in three precisions, JPEG-LS,
# JPEG 2000) against libjpeg-turbo, DCMTK's dcmjpeg and dcmjpls decoders and
# OpenJPEG in one process. DCMTK's decoders live in a module loaded with deep
# binding, because DCMTK's IJG and CharLS libraries export the same names as
# KoLib's JPEG forwarders and the system's CharLS.
find_package(DCMTK QUIET CONFIG)
if(DCMTK_FOUND)
  add_library(bench_codecs_dcmtk_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_codecs_dcmtk_peer.cpp)
  find_library(BENCH_DCMTK_CHARLS NAMES dcmtkcharls REQUIRED)
  target_link_libraries(bench_codecs_dcmtk_peer PRIVATE DCMTK::dcmjpeg DCMTK::ijg8 DCMTK::ijg12 DCMTK::ijg16 ${BENCH_DCMTK_CHARLS}
    DCMTK::dcmdata DCMTK::ofstd)
  add_executable(bench_codecs ${CMAKE_CURRENT_LIST_DIR}/bench_codecs.cpp)
  target_link_libraries(bench_codecs PRIVATE kolib_impl ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_codecs PRIVATE QM_DCMTK_PEER_MODULE="$<TARGET_FILE:bench_codecs_dcmtk_peer>")
  add_dependencies(bench_codecs bench_codecs_dcmtk_peer)
endif()
