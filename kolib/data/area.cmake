include(${CMAKE_CURRENT_LIST_DIR}/area_sql.cmake OPTIONAL)
