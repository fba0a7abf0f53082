# The image library's readers of outside bytes: BMP files, files by content
# (every reader its detector picks), packed DIBs in global memory (plug-ins
# hand them back) and serialised image blocks (graphic labels bring them in
# from DICOM files). The library is instrumented by the fuzzing build's
# tree-wide flags, so the targets link it like any other program.
if(NOT TARGET qm_imaging)
  return()
endif()
foreach(what bmp dib block files)
  qm_add_fuzz_target(fuzz_imaging_${what} SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_imaging_${what}.cpp
    LIBS qm::imaging)
endforeach()
