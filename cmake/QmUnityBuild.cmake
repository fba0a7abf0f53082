# Unity builds: each target's sources are compiled in batches, one translation
# unit per batch, so that the headers every file shares (Qt, GoogleTest, the
# platform layer) are parsed and their inline code generated once per batch
# instead of once per file. It more than halves a cold build, which is what CI
# does on a new machine. Incremental builds recompile a whole batch, so a
# developer who edits one file again and again may configure with
# -DQM_UNITY=OFF; scripts/configure and scripts/fuzz switch it on for every
# new build folder.
#
# A file that cannot share a unit with others (it defines a helper under the
# same name as another file's, or its headers define macros such as X11's
# None) is named in cmake/unity-exclusions.txt by its file name and compiled on
# its own, wherever it lives in the tree.
option(QM_UNITY "Compile each target's sources in batches (unity build)" OFF)
set(QM_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
if(QM_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH_SIZE})
endif()

function(qm_unity_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qm_unity_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The file names in the exclusion list.
function(qm_unity_read_exclusions out)
  set(list_file ${PROJECT_SOURCE_DIR}/cmake/unity-exclusions.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(excluded)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      list(APPEND excluded ${line})
    endif()
  endforeach()
  set(${out} ${excluded} PARENT_SCOPE)
endfunction()

# qm_unity_batches_with_options(<target> <name> <options> <sources...>):
# gives the target's sources the compile options. CMake compiles every source
# with options of its own alone, outside its batches; in a unity build these
# are batched here instead, into files named after <name> that carry the
# options (the files on the exclusion list still alone, with the options).
function(qm_unity_batches_with_options target name options)
  if(NOT QM_UNITY)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
    return()
  endif()
  qm_unity_read_exclusions(excluded)
  set(batches)
  set(batch)
  set(content)
  set(count 0)
  set(index 0)
  list(APPEND ARGN "")  # the end, which writes the last batch
  foreach(source IN LISTS ARGN)
    if(source)
      get_filename_component(file_name "${source}" NAME)
      if(file_name IN_LIST excluded)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
        continue()
      endif()
      get_filename_component(absolute "${source}" ABSOLUTE)
      list(APPEND batch ${absolute})
      string(APPEND content "#include \"${absolute}\"\n")
      math(EXPR count "${count} + 1")
    endif()
    if(count GREATER 0 AND (count EQUAL QM_UNITY_BATCH_SIZE OR NOT source))
      set(batch_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${index}.cxx)
      # Written only when it changes, so that a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}" @ONLY)
      set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND batches ${batch_file})
      set(batch)
      set(content)
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${batches})
  set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()

# Marks every source named in the exclusion list, in every target of the tree.
function(qm_unity_apply_exclusions)
  if(NOT QM_UNITY)
    return()
  endif()
  qm_unity_read_exclusions(excluded)
  qm_unity_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    set(skip)
    foreach(source ${sources})
      get_filename_component(name "${source}" NAME)
      if(name IN_LIST excluded)
        get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR ${source_dir})
        list(APPEND skip ${absolute})
      endif()
    endforeach()
    if(skip)
      set_source_files_properties(${skip} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
