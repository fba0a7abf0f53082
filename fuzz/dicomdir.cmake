# The DICOMDIR reader fed arbitrary bytes in pieces: a directory or a clear
# error, never a crash, a hang or a stack overflow from chained records; what
# it reads must write and read again with as many records. KoLib's objects are
# instrumented by the fuzzing build's own flags; the seed corpus in
# fuzz/corpus/fuzz_dicomdir_reader holds DICOMDIRs of ours and of dcmmkdir.
find_package(Qt6 REQUIRED COMPONENTS Gui)
qm_add_fuzz_target(fuzz_dicomdir_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicomdir_reader.cpp
  LIBS kolib_impl Qt6::Gui)
