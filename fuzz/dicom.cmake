# The DICOM Part 10 reader fed arbitrary bytes: a dataset or a clear error,
# never a crash or a hang; what it reads must also write and read again.
# The seed corpus is made with DCMTK into the folder scripts/fuzz runs from.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
qm_add_fuzz_target(fuzz_dicom_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicom_reader.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
find_program(FUZZ_DUMP2DCM dump2dcm)
if(FUZZ_DUMP2DCM)
  add_custom_command(TARGET fuzz_dicom_reader POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/kolib/dicom/tests/data/make_dcmtk_corpus.sh
            ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_dicom_reader
    COMMENT "Seeding fuzz_dicom_reader with DCMTK files")
endif()

# DICOM images from hostile bytes: Part 10 files opened through
# Ko_CreateBitmapDecoder with every frame decoded, and datasets whose pixel
# attributes and fragments the input describes, also re-encoded. Seeds are
# small DCMTK- and GDCM-made images in every syntax, plus the image fixtures
# of the DICOM tests made when the target is built.
qm_add_fuzz_target(fuzz_dicom_images SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dicom_images.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
if(FUZZ_DUMP2DCM)
  add_custom_command(TARGET fuzz_dicom_images POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/kolib/dicom/tests/data/make_dcmtk_corpus.sh
            ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_dicom_images --images
    COMMENT "Seeding fuzz_dicom_images with DCMTK and GDCM images")
endif()
