# The DICOM adapters over arbitrary files, server replies, UID texts, name
# formats and embedded blocks.
foreach(target fuzz_dicom_values fuzz_uid_texts fuzz_name_formats fuzz_embedded_block)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS qm::dicom_adapters)
endforeach()
