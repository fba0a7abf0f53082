# The label blob over arbitrary bytes: loading, saving, drawing and burning
# into small 1-, 8- and 24-bit images, and the labels of datasets made from
# arbitrary bytes.
find_package(Qt6 REQUIRED COMPONENTS Gui)
qm_add_fuzz_target(fuzz_annotations_blob SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_annotations_blob.cpp
  LIBS qm::annotations Qt6::Gui)
# Single records of each kind through their readers, drawing and burning.
qm_add_fuzz_target(fuzz_annotations_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_annotations_records.cpp
  LIBS qm::annotations Qt6::Gui)
# The implant catalogue's files and blocks, and implant label records.
qm_add_fuzz_target(fuzz_annotations_implants SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_annotations_implants.cpp
  LIBS qm::annotations Qt6::Gui)
# The label defaults file as any bytes, read and written back.
qm_add_fuzz_target(fuzz_label_defaults SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_label_defaults.cpp
  LIBS qm::annotations Qt6::Gui)
