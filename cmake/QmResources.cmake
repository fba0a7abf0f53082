# qm_add_resources(<target> <description file>)
# Compiles the resources named in the description file (string-table entries,
# dialog captions, files as bytes) into <target> as a generated table that
# qm::platform::FindResource / LoadResourceString read. One file per target;
# use it on executables and shared objects (the binary that owns the table).
find_program(QM_PYTHON3 python3 REQUIRED)
set(QM_RESOURCE_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/qm_resources.py")

function(qm_add_resources target description)
  # A test program is not made when the tests are not built.
  if(NOT TARGET ${target})
    return()
  endif()
  get_filename_component(input "${description}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${QM_PYTHON3}" "${QM_RESOURCE_GENERATOR}"
            --module "${target}" --input "${input}" --output "${output}" --depfile "${output}.d"
    DEPENDS "${input}" "${QM_RESOURCE_GENERATOR}"
    DEPFILE "${output}.d"
    COMMENT "Generating the resource table of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
