# KoLib's document readers fed arbitrary input: JSON, CSV, XML and ZIP.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(ZLIB REQUIRED)
qm_add_fuzz_target(fuzz_json_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_json_reader.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
# CSV text and XML documents through their exports (compiled in, not loaded).
qm_add_fuzz_target(fuzz_csv_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_csv_reader.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
qm_add_fuzz_target(fuzz_xml_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_reader.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
# A ZIP archive opened, read and extracted from arbitrary bytes.
qm_add_fuzz_target(fuzz_zip_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_zip_archive.cpp
  LIBS kolib_impl qm::platform_core Qt6::Gui ZLIB::ZLIB)
