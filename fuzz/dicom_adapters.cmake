# The DICOM adapters over arbitrary files, server replies, UID texts, name
# formats, embedded blocks and the extended demographics text (parse, format,
# parse again).
foreach(target fuzz_dicom_values fuzz_uid_texts fuzz_name_formats fuzz_embedded_block fuzz_extended_demographics)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS qm::dicom_adapters)
endforeach()
