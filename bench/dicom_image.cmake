# Showing a stored image: a windowed 3000 x 3000 16-bit frame decoded through
# the image's presentation state (GetFrame with every transform, then Gray8)
# against DCMTK's DicomImage (dcmimgle: modality LUT, window, 8-bit output)
# in the same process on the same file; prints the ratio and each side's peak
# memory against the frame's float image. DCMTK is linked into the benchmark only.
find_path(DCMTK_IMAGE_BENCH_INCLUDE dcmtk/dcmimgle/dcmimage.h)
find_library(DCMTK_IMAGE_BENCH_DCMIMGLE dcmimgle)
find_library(DCMTK_IMAGE_BENCH_DCMDATA dcmdata)
find_library(DCMTK_IMAGE_BENCH_OFLOG oflog)
find_library(DCMTK_IMAGE_BENCH_OFSTD ofstd)
if(NOT DCMTK_IMAGE_BENCH_INCLUDE OR NOT DCMTK_IMAGE_BENCH_DCMIMGLE OR NOT DCMTK_IMAGE_BENCH_DCMDATA)
  message(WARNING "bench_dicom_image needs DCMTK's library (libdcmtk-dev); not built")
  return()
endif()
add_executable(bench_dicom_image ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_image.cpp)
target_include_directories(bench_dicom_image SYSTEM PRIVATE ${DCMTK_IMAGE_BENCH_INCLUDE})
target_link_libraries(bench_dicom_image PRIVATE KoLib ${DCMTK_IMAGE_BENCH_DCMIMGLE} ${DCMTK_IMAGE_BENCH_DCMDATA}
  ${DCMTK_IMAGE_BENCH_OFLOG} ${DCMTK_IMAGE_BENCH_OFSTD})
