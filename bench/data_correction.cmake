# The data correction's series merge against DCMTK setting the same
# attributes on copies (in a module loaded with deep binding, as DCMTK's
# libraries export names KoLib's forwarders export too), and its study query
# against the sqlite3 C API over the same rows.
find_package(DCMTK QUIET CONFIG)
find_package(SQLite3 QUIET)
if(NOT DCMTK_FOUND OR NOT SQLite3_FOUND OR NOT TARGET qm::import_export)
  message(WARNING "bench_data_correction needs libdcmtk-dev and libsqlite3-dev; not built")
  return()
endif()
add_library(bench_data_correction_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/bench_data_correction_peer.cpp)
target_include_directories(bench_data_correction_peer SYSTEM PRIVATE ${DCMTK_INCLUDE_DIRS})
target_link_libraries(bench_data_correction_peer PRIVATE DCMTK::dcmdata DCMTK::oflog DCMTK::ofstd)
add_executable(bench_data_correction ${CMAKE_CURRENT_LIST_DIR}/bench_data_correction.cpp)
target_link_libraries(bench_data_correction PRIVATE qm::import_export SQLite::SQLite3 ${CMAKE_DL_LIBS})
target_compile_definitions(bench_data_correction PRIVATE
  QM_DATA_CORRECTION_PEER_MODULE="$<TARGET_FILE:bench_data_correction_peer>")
add_dependencies(bench_data_correction bench_data_correction_peer)
