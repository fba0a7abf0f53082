# The study layouts take teeth masks, keys, identifiers, orientations and
# counts from outside datasets: the organizer's declaring, building and
# placing, and a small rendering of every mount.
if(NOT TARGET qm::layouts)
  return()
endif()
qm_add_fuzz_target(fuzz_layouts SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_layouts.cpp LIBS qm::layouts)
