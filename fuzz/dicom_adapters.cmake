# The DICOM adapters over arbitrary files, server replies, UID texts, name
# formats, embedded blocks and the extended demographics text (parse, format,
# parse again), and the image adapters over datasets from arbitrary bytes
# (frames, spacing, completion, teeth, the attributes record, element dumps),
# image wrappers and their lists over files of arbitrary bytes, and the file
# names of encapsulated documents over arbitrary titles, and the XML export
# over datasets from arbitrary bytes; the revision history over arbitrary legacy
# texts and datasets, and the log blocks over datasets from arbitrary bytes;
# the element tree and list views over datasets from arbitrary bytes in hidden
# controls; the JPEG 2000 coding-style reader over arbitrary codestreams.
foreach(target fuzz_dicom_values fuzz_uid_texts fuzz_name_formats fuzz_embedded_block fuzz_extended_demographics
    fuzz_dicom_adapter_images fuzz_image_wrappers fuzz_document_titles
    fuzz_xml_export fuzz_revision_history fuzz_dicom_logging fuzz_dicom_list_views fuzz_jpeg2000_coding)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS qm::dicom_adapters)
endforeach()
# The text a DICOM printer's refusal becomes, over replies and jobs built
# from the input; the print dialogs' code needs nothing above the adapters.
qm_add_fuzz_target(fuzz_print_refusal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_print_refusal.cpp
  ${PROJECT_SOURCE_DIR}/main/print_dialogs/src/print_refusal.cpp LIBS qm::dicom_adapters)
