# The control library's readers of outside files: the teeth definition loader
# fed arbitrary text and the tooth progression reader fed arbitrary bytes. The
# teeth reader's sources (and the utility code it parses with) are compiled
# into its target. The progression target also writes what it read (through
# the replacing file) and describes its steps with the teeth texts, so it
# links the control library, which a fuzzing build instruments like the rest
# of the tree.
qm_add_fuzz_target(fuzz_teeth_definition
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_teeth_definition.cpp ${PROJECT_SOURCE_DIR}/controls/src/teeth_definition.cpp
          ${PROJECT_SOURCE_DIR}/utility/src/vector_shapes.cpp
  LIBS qm::utility INCLUDES ${PROJECT_SOURCE_DIR}/controls/include)
qm_add_fuzz_target(fuzz_tooth_progression SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tooth_progression.cpp
  LIBS qm::controls)
# Seeds: the teeth definition fixtures, and progression files of every
# version made by the tests' independent writer.
add_custom_command(TARGET fuzz_teeth_definition POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_teeth_definition
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/controls/tests/data/six_sections.TDF
          ${PROJECT_SOURCE_DIR}/controls/data/OSP_TeethDefinition.TDF
          ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_teeth_definition/
  COMMENT "Seeding fuzz_teeth_definition")
find_program(FUZZ_PYTHON3 python3)
if(FUZZ_PYTHON3)
  add_custom_command(TARGET fuzz_tooth_progression POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_tooth_progression
    COMMAND ${FUZZ_PYTHON3} ${PROJECT_SOURCE_DIR}/controls/tests/data/write_progressions.py
            ${CMAKE_BINARY_DIR}/fuzz-corpus/fuzz_tooth_progression
    COMMENT "Seeding fuzz_tooth_progression")
endif()
