# The intraoral filter over outside bytes: a settings record from a shared
# configs folder followed by one enhancement, and packed DIB blocks as a host
# hands them over. The stages and the pipeline are the module's own objects.
if(NOT TARGET orvane_io_filter_core)
  return()
endif()
foreach(what settings dib)
  qm_add_fuzz_target(fuzz_iofilter_${what} SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_iofilter_${what}.cpp
    LIBS orvane_io_filter_core)
endforeach()
