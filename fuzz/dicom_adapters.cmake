# The DICOM adapters over arbitrary files, server replies, UID texts, name
# formats and embedded blocks. The adapter sources are compiled into each
# target so that they are instrumented; the shared library is linked as built.
file(GLOB fuzz_dicom_adapters_sources ${PROJECT_SOURCE_DIR}/main/dicom_adapters/src/*.cpp)
foreach(target fuzz_dicom_values fuzz_uid_texts fuzz_name_formats fuzz_embedded_block)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${fuzz_dicom_adapters_sources}
    ${PROJECT_SOURCE_DIR}/main/databases/src/extended_demographics.cpp
    ${PROJECT_SOURCE_DIR}/utility/src/wildcard_match.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/main/dicom_adapters/src)
  target_link_libraries(${target} PRIVATE qm::dicom_adapters)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
