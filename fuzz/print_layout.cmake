# The print image layout (PIL) file over arbitrary bytes: read, written back,
# read again and drawn in both views.
find_package(Qt6 REQUIRED COMPONENTS Gui)
qm_add_fuzz_target(fuzz_print_image_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_print_image_layout.cpp
  LIBS qm::print_layout_model Qt6::Gui)
