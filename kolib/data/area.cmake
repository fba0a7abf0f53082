# The document formats' outside libraries: pugixml for XML, minizip (with
# zlib) for ZIP archives.
find_package(pugixml REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_link_libraries(kolib_impl PUBLIC pugixml::pugixml PkgConfig::MINIZIP)
target_link_libraries(KoLib PRIVATE pugixml::pugixml PkgConfig::MINIZIP)
include(${CMAKE_CURRENT_LIST_DIR}/area_sql.cmake OPTIONAL)
