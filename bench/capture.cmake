# 20 delivered 3000 x 2400 12-bit intra-oral images through the capture
# road (CCaptureSession::ProcessAcquiredImage with JPEG lossless, each
# result written as a file) against DCMTK's dcmcjpeg on the same files in
# the same run; time ratio, output sizes and peak memory.
if(TARGET qm_capture)
  add_executable(bench_capture_road ${CMAKE_CURRENT_LIST_DIR}/bench_capture_road.cpp)
  target_link_libraries(bench_capture_road PRIVATE qm::capture)
  target_compile_definitions(bench_capture_road PRIVATE QM_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
endif()
