# Part 10 reading and writing through KoLib's exports against DCMTK's library
# (DcmFileFormat::loadFile and saveFile) in the same process, on the same
# files: 200 single-frame images and one large multi-frame file; prints each
# ratio and the peak memory of reading the large file. DCMTK is linked into
# the benchmark only, never into KoLib. dcmconv runs once per file as a
# labelled extra.
find_path(DCMTK_BENCH_INCLUDE dcmtk/dcmdata/dcfilefo.h)
find_library(DCMTK_BENCH_DCMDATA dcmdata)
find_library(DCMTK_BENCH_OFLOG oflog)
find_library(DCMTK_BENCH_OFSTD ofstd)
if(NOT DCMTK_BENCH_INCLUDE OR NOT DCMTK_BENCH_DCMDATA OR NOT DCMTK_BENCH_OFLOG OR NOT DCMTK_BENCH_OFSTD)
  message(WARNING "bench_dicom_io needs DCMTK's library (libdcmtk-dev); not built")
  return()
endif()
add_executable(bench_dicom_io ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_io.cpp)
target_include_directories(bench_dicom_io SYSTEM PRIVATE ${DCMTK_BENCH_INCLUDE})
target_link_libraries(bench_dicom_io PRIVATE KoLib ${DCMTK_BENCH_DCMDATA} ${DCMTK_BENCH_OFLOG} ${DCMTK_BENCH_OFSTD})
