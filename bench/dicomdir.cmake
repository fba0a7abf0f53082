# Building a DICOMDIR for a folder of instance files through KoLib
# (Ko_ReadDicomFile, IDirectory2::AddFile, Ko_WriteDicomDirectory) against
# DCMTK's library (DicomDirInterface, the engine of dcmmkdir +r) in the same
# program, at 500 and 5000 files; prints the ratios, the time per file and
# the peak memory of each side. DCMTK is linked into the benchmark only.
find_path(DCMTK_DIR_BENCH_INCLUDE dcmtk/dcmdata/dcddirif.h)
find_library(DCMTK_DIR_BENCH_DCMDATA dcmdata)
find_library(DCMTK_DIR_BENCH_OFLOG oflog)
find_library(DCMTK_DIR_BENCH_OFSTD ofstd)
if(NOT DCMTK_DIR_BENCH_INCLUDE OR NOT DCMTK_DIR_BENCH_DCMDATA OR NOT DCMTK_DIR_BENCH_OFLOG OR NOT DCMTK_DIR_BENCH_OFSTD)
  message(WARNING "bench_dicomdir needs DCMTK's library (libdcmtk-dev); not built")
  return()
endif()
add_executable(bench_dicomdir ${CMAKE_CURRENT_LIST_DIR}/bench_dicomdir.cpp)
target_include_directories(bench_dicomdir SYSTEM PRIVATE ${DCMTK_DIR_BENCH_INCLUDE})
target_link_libraries(bench_dicomdir PRIVATE KoLib ${DCMTK_DIR_BENCH_DCMDATA} ${DCMTK_DIR_BENCH_OFLOG}
                      ${DCMTK_DIR_BENCH_OFSTD})
