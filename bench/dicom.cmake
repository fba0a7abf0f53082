# Part 10 reading and writing through KoLib's exports against DCMTK's dcmconv
# doing the same (read and write every file): many small images and one
# large multi-frame file; prints the time ratios.
add_executable(bench_dicom_io ${CMAKE_CURRENT_LIST_DIR}/bench_dicom_io.cpp)
target_link_libraries(bench_dicom_io PRIVATE KoLib)
