# The user interface area's tests that need the process's window system: the
# UI layer owns the application and puts up its window-system record, as in
# the main program. A binary of its own, beside the area's plain tests.
file(GLOB kolib_ui_layer_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/ui_layer/*.cpp)
if(kolib_ui_layer_tests AND QM_BUILD_TESTS AND TARGET qm::platform_ui)
  qm_add_gtest(kolib_ui_layer_tests LABEL kolib SOURCES ${kolib_ui_layer_tests}
    LIBS kolib_impl qm::platform_ui ENVIRONMENT QT_QPA_PLATFORM=offscreen QT)
  get_target_property(defs kolib_ui_layer_tests COMPILE_DEFINITIONS)
  list(FILTER defs EXCLUDE REGEX "^QM_TEST_DATA_DIR=")
  list(APPEND defs QM_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/data")
  set_target_properties(kolib_ui_layer_tests PROPERTIES COMPILE_DEFINITIONS "${defs}")
endif()

# The main program's side: only libKoLib.so, the UI layer and the client header.
file(GLOB kolib_ui_client_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/client/*.cpp)
if(kolib_ui_client_tests AND QM_BUILD_TESTS AND TARGET qm::platform_ui)
  qm_add_gtest(kolib_ui_client_tests LABEL kolib SOURCES ${kolib_ui_client_tests}
    LIBS KoLib qm::platform_ui ENVIRONMENT QT_QPA_PLATFORM=offscreen QT)
endif()

# The stand-ins of the shell's dialogs (task dialog, file browser) are Qt
# widgets owned by the UI layer's windows: Qt Widgets, privately.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
target_link_libraries(kolib_impl PRIVATE Qt6::Widgets)
target_link_libraries(KoLib PRIVATE Qt6::Widgets)

# The peer tests of the server dialogs start DCMTK listeners as the DICOM
# services' tests do.
if(TARGET kolib_ui_layer_tests)
  target_include_directories(kolib_ui_layer_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../dicom_services/tests)
endif()
