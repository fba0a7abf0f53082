# HL7 listener throughput against python3-hl7's asyncio MLLP server.
if(TARGET Hl7Gate)
  add_executable(bench_hl7_throughput ${CMAKE_CURRENT_LIST_DIR}/bench_hl7_throughput.cpp)
  target_include_directories(bench_hl7_throughput PRIVATE ${PROJECT_SOURCE_DIR}/hl7/include)
  target_link_libraries(bench_hl7_throughput PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
  target_compile_definitions(bench_hl7_throughput PRIVATE
    HL7GATE_LIBRARY="$<TARGET_FILE:Hl7Gate>"
    BENCH_PYTHON_SERVER="${CMAKE_CURRENT_LIST_DIR}/bench_hl7_python_server.py")
  add_dependencies(bench_hl7_throughput Hl7Gate)
endif()
