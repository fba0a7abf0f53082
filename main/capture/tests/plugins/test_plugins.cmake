# Capture plug-ins the tests install: each is built from the plug-in header
# alone, links only libKoLib.so and the platform core, and is copied by the
# tests into a data root's program folder.
set(CAPTURE_TEST_PLUGIN_DIR ${CMAKE_CURRENT_BINARY_DIR}/test_plugins)
set(capture_test_plugins)

# capture_test_plugin(<Name> <defines...>)
function(capture_test_plugin name source)
  add_library(${name} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/plugins/${source})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".IXDLL" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CAPTURE_TEST_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sdk/include)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  qm_test_helper_options(${name})
  target_link_libraries(${name} PRIVATE KoLib qm::platform_core)
  set(capture_test_plugins ${capture_test_plugins} ${name} PARENT_SCOPE)
endfunction()

capture_test_plugin(CaptureOnly capture_only_plugin.cpp)
capture_test_plugin(SensorA full_plugin.cpp PLUGIN_NAME="Sensor A" PLUGIN_TYPE=1
  PLUGIN_TYPE_TEXT="Intraoral Sensors" PLUGIN_MODALITIES="IO| DX" PLUGIN_GUID="SENSOR-A")
capture_test_plugin(SensorB full_plugin.cpp PLUGIN_NAME="Sensor B" PLUGIN_TYPE=1
  PLUGIN_TYPE_TEXT="intraoral sensors" PLUGIN_MODALITIES="PX|IO" PLUGIN_GUID="SENSOR-B")
capture_test_plugin(Camera full_plugin.cpp PLUGIN_NAME="Camera" PLUGIN_TYPE=2
  PLUGIN_TYPE_TEXT="Cameras" PLUGIN_MODALITIES="XC" PLUGIN_GUID="56371e46-e3be-4fb1-834e-b30010fb3abe")

# A plug-in whose one dependency is not installed beside it: the library it
# links is built here but the plug-in is given no path to find it.
add_library(capture_test_dependency SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/plugins/dependency.cpp)
set_target_properties(capture_test_dependency PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test_dependency)
qm_test_helper_options(capture_test_dependency)
capture_test_plugin(MissingDependency missing_dependency_plugin.cpp)
target_link_libraries(MissingDependency PRIVATE capture_test_dependency)
set_target_properties(MissingDependency PROPERTIES SKIP_BUILD_RPATH ON)
list(APPEND capture_test_plugins capture_test_dependency)
set(capture_test_plugins ${capture_test_plugins})

# Storage plug-ins, named so that sorting them changes their order.
function(capture_test_storage_plugin name caption)
  capture_test_plugin(${name} storage_plugin.cpp STORAGE_NAME="${caption}")
  set_target_properties(${name} PROPERTIES SUFFIX ".ISTDLL")
  set(capture_test_plugins ${capture_test_plugins} PARENT_SCOPE)
endfunction()
capture_test_storage_plugin(StorageB "b")
capture_test_storage_plugin(StorageA "a")

# Worklist, patient-list and barcode plug-ins.
function(capture_test_kind_plugin name source suffix)
  capture_test_plugin(${name} ${source} ${ARGN})
  set_target_properties(${name} PROPERTIES SUFFIX ".${suffix}")
  set(capture_test_plugins ${capture_test_plugins} PARENT_SCOPE)
endfunction()
capture_test_kind_plugin(WorklistA worklist_plugin.cpp WKLDLL PLUGIN_NAME="Practice Worklist")
capture_test_kind_plugin(WorklistB worklist_plugin.cpp WKLDLL PLUGIN_NAME="Hospital Worklist")
capture_test_kind_plugin(PatientsA patient_list_plugin.cpp EPLDLL PLUGIN_NAME="Clinic Patients")
capture_test_kind_plugin(PatientsB patient_list_plugin.cpp EPLDLL PLUGIN_NAME="Ward Patients")
capture_test_kind_plugin(BarcodeA barcode_plugin.cpp BCDLL PLUGIN_NAME="Reader A" BARCODE_PREFIX="ID:")
capture_test_kind_plugin(BarcodeB barcode_plugin.cpp BCDLL PLUGIN_NAME="Reader B" BARCODE_PREFIX="ID:")
capture_test_kind_plugin(BarcodeC barcode_plugin.cpp BCDLL PLUGIN_NAME="Reader C" BARCODE_PREFIX="CARD")
