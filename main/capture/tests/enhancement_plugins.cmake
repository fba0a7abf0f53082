# The test plug-ins of the image-algorithm host tests: one source, one kind
# per module, each "<Name>.IADLL" with only its own exports visible.
set(QM_TEST_PLUGIN_DIR ${CMAKE_CURRENT_BINARY_DIR}/test_plugins)
set(qm_test_plugins)
foreach(kind_name 1:TestInverter 2:TestPlainOnly 3:TestFailing 4:TestDamaged 5:TestNoApply 6:TestEcho)
  string(REPLACE ":" ";" parts ${kind_name})
  list(GET parts 0 kind)
  list(GET parts 1 name)
  add_library(${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/test_plugin.cpp)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".IADLL" LIBRARY_OUTPUT_DIRECTORY ${QM_TEST_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${name} PRIVATE TEST_PLUGIN_KIND=${kind})
  qm_test_helper_options(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../sdk/include ${CMAKE_CURRENT_LIST_DIR}/plugins)
  target_link_libraries(${name} PRIVATE qm::platform_core)
  target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL)
  list(APPEND qm_test_plugins ${name})
endforeach()
