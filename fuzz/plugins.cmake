# The intraoral filter over outside bytes: a settings record from a shared
# configs folder followed by one enhancement, and packed DIB blocks as a host
# hands them over. The stages and the pipeline are the module's own objects.
if(TARGET orvane_io_filter_core)
  foreach(what settings dib)
    qm_add_fuzz_target(fuzz_iofilter_${what} SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_iofilter_${what}.cpp
      LIBS orvane_io_filter_core)
  endforeach()
endif()

# The general enhancement's settings record and one apply, through the
# XImgLib stand-in; the vendor SDK's replies through the binding.
if(TARGET orvane_general_core)
  qm_add_fuzz_target(fuzz_general_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_general_settings.cpp
    LIBS orvane_general_core ximglib_standin)
endif()
if(TARGET tintfilter_core)
  qm_add_fuzz_target(fuzz_vendor_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_vendor_replies.cpp
    LIBS tintfilter_core)
endif()
