# KoLib's document readers fed arbitrary text: JSON.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
qm_add_fuzz_target(fuzz_json_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_json_reader.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
