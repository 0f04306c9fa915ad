# cmake --install: both libraries, the public headers, a CMake package and a
# pkg-config file. Every rule names its component, which the packages are cut
# along (cmake/Packaging.cmake): runtime (what a program needs to run),
# development (what a build against the library needs), tool (halvexfs) and
# debug (the separate debug files of a Windows build).
include(CMakePackageConfigHelpers)

# The installed libraries find each other beside themselves: a program that
# calls only the services records no need of the platform (--as-needed), so
# its own run path cannot serve the library's need.
if(NOT WIN32)
  set_target_properties(XEBPlatform HalvexFileServices PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(TARGETS XEBPlatform HalvexFileServices EXPORT HalvexFileServicesTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# Headers under <includedir>/halvex (the platform's in its platform/ folder),
# the include directory of both targets and of the pkg-config file, so that
# callers write #include "HalvexFileServices.h" and "platform/XEB....h".
install(FILES include/HalvexFileServices.h include/HalvexFileServicesExport.h
    DESTINATION ${HFS_INCLUDE_SUBDIR} COMPONENT development)

set(HFS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/HalvexFileServices)
install(EXPORT HalvexFileServicesTargets NAMESPACE HalvexFileServices:: DESTINATION ${HFS_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(cmake/HalvexFileServicesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/HalvexFileServicesConfig.cmake INSTALL_DESTINATION ${HFS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HalvexFileServicesConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HalvexFileServicesConfig.cmake
              ${PROJECT_BINARY_DIR}/HalvexFileServicesConfigVersion.cmake
        DESTINATION ${HFS_CMAKE_DIR} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so an installed
# tree can be moved.
file(RELATIVE_PATH HFS_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" HFS_PC_TO_PREFIX "${HFS_PC_TO_PREFIX}")
configure_file(cmake/HalvexFileServices.pc.in ${PROJECT_BINARY_DIR}/HalvexFileServices.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/HalvexFileServices.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# installable: everything the rules above and elsewhere install, so that
# cmake --install works once it is built (scripts/halvexfs.sh builds it). The
# reference manual stays apart (the docs target); its rule is optional.
add_custom_target(installable)
foreach(target XEBPlatform HalvexFileServices halvexfs halvexfs_docs hfs_msvc_import_lib)
  if(TARGET ${target})
    add_dependencies(installable ${target})
  endif()
endforeach()
