# The pages' readers of outside input: the mixed-modality block of the
# per-computer configuration file, and the captions, tool-tips and
# information texts over datasets decoded from arbitrary bytes, and the
# single-image page's calibration look-up over such datasets, and the query
# page's keys from typed values and server answers, and the image desktop's
# filter test and the image bar's rules and tool-tip text over such datasets,
# and the worklist page's result cells over answers decoded from arbitrary
# bytes, and the operations on selected images: the export's held-image
# check over a DICOMDIR of arbitrary bytes, the standing toggles, the
# bitewing compare's acceptance and arch order and the historical compare's
# candidate test over such datasets.
foreach(target fuzz_mixed_modality_block fuzz_image_information_texts fuzz_single_image_calibration fuzz_query_keys
    fuzz_viewing_windows fuzz_worklist_answers fuzz_selected_image_operations)
  qm_add_fuzz_target(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp LIBS qm::pages)
endforeach()
