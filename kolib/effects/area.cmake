# Image effects: the kernels' parallel runs over channels, rows and columns
# use oneTBB (task groups and parallel loops).
find_package(TBB REQUIRED)
target_link_libraries(kolib_impl PUBLIC TBB::tbb)
target_link_libraries(KoLib PRIVATE TBB::tbb)
# The kernels' loops over whole rows are worth the vectoriser's full effort;
# it keeps every sum in its order, so the results are those of -O2.
file(GLOB ko_effects_vector_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/effects/src/kernels/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/effects/src/pyramids/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/effects/src/named/general_io_enhancement.cpp)
set_source_files_properties(${ko_effects_vector_sources} TARGET_DIRECTORY kolib_impl PROPERTIES COMPILE_OPTIONS -O3)
# The gamma kernel's power runs through glibc's vector maths library.
target_link_libraries(kolib_impl PUBLIC mvec)
target_link_libraries(KoLib PRIVATE mvec)
