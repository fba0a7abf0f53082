# Small shared objects with version notes for the version checker's tests:
# the tests copy them into a program folder under the plug-in names.
foreach(fixture IN ITEMS "capture_11_5:11.5" "capture_10_9:10.9.0.0" "plugin_equal:10.0.0.1" "plugin_old:9.2.0.7"
                         "plugin_zero:0.9.1.1")
  string(REPLACE ":" ";" parts "${fixture}")
  list(GET parts 0 name)
  list(GET parts 1 version)
  add_library(version_fixture_${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/data/version_fixture.c)
  qm_set_version_info(version_fixture_${name} PRODUCT_VERSION ${version})
  qm_test_helper_options(version_fixture_${name})
  add_dependencies(shell_tests version_fixture_${name})
  target_compile_definitions(shell_tests PRIVATE
    VERSION_FIXTURE_${name}="$<TARGET_FILE:version_fixture_${name}>")
endforeach()
add_library(version_fixture_unversioned MODULE ${CMAKE_CURRENT_LIST_DIR}/data/version_fixture.c)
qm_test_helper_options(version_fixture_unversioned)
add_dependencies(shell_tests version_fixture_unversioned)
target_compile_definitions(shell_tests PRIVATE
  VERSION_FIXTURE_unversioned="$<TARGET_FILE:version_fixture_unversioned>")
