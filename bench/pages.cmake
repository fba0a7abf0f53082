# The retrieved-images page's threaded image extraction against DCMTK's
# DicomImage decoding the same files on as many threads of its own. The peer
# lives in a module loaded with deep binding, because DCMTK's IJG and CharLS
# libraries export the same names as KoLib's JPEG forwarders.
find_package(DCMTK QUIET CONFIG)
find_library(PAGES_BENCH_DCMTK_CHARLS NAMES dcmtkcharls)
if(NOT DCMTK_FOUND OR NOT PAGES_BENCH_DCMTK_CHARLS OR NOT TARGET qm::pages)
  message(WARNING "bench_pages_extraction needs libdcmtk-dev; not built")
  return()
endif()
add_library(bench_pages_extraction_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_pages_extraction_peer.cpp)
target_include_directories(bench_pages_extraction_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_pages_extraction_peer PRIVATE DCMTK::dcmjpls DCMTK::dcmjpeg DCMTK::ijg8 DCMTK::ijg12
  DCMTK::ijg16 ${PAGES_BENCH_DCMTK_CHARLS} DCMTK::dcmimgle DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd Threads::Threads)
add_executable(bench_pages_extraction ${CMAKE_CURRENT_LIST_DIR}/bench_pages_extraction.cpp)
target_link_libraries(bench_pages_extraction PRIVATE qm::pages ${CMAKE_DL_LIBS})
target_compile_definitions(bench_pages_extraction PRIVATE
  QM_PAGES_EXTRACTION_PEER_MODULE="$<TARGET_FILE:bench_pages_extraction_peer>")
add_dependencies(bench_pages_extraction bench_pages_extraction_peer)
# The query page in a real main dialog, driven by clicks: image-level answers
# against DcmFindSCU (findscu's library) and View against DcmSCU's C-GET
# (getscu's library), each in the same process as its side.
if(TARGET qm::import_export)
  add_executable(bench_query_page ${CMAKE_CURRENT_LIST_DIR}/bench_query_page.cpp)
  target_link_libraries(bench_query_page PRIVATE qm::pages qm::import_export qm::testsupport DCMTK::dcmnet
    DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
endif()
