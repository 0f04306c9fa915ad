# cmake --install: both libraries, the public headers, a CMake package and a
# pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS XEBPlatform HalvexFileServices EXPORT HalvexFileServicesTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Headers under <includedir>/halvex (the platform's in its platform/ folder),
# the include directory of both targets and of the pkg-config file, so that
# callers write #include "HalvexFileServices.h" and "platform/XEB....h".
install(FILES include/HalvexFileServices.h include/HalvexFileServicesExport.h
    DESTINATION ${HFS_INCLUDE_SUBDIR})

set(HFS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/HalvexFileServices)
install(EXPORT HalvexFileServicesTargets NAMESPACE HalvexFileServices:: DESTINATION ${HFS_CMAKE_DIR})
configure_package_config_file(cmake/HalvexFileServicesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/HalvexFileServicesConfig.cmake INSTALL_DESTINATION ${HFS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HalvexFileServicesConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HalvexFileServicesConfig.cmake
              ${PROJECT_BINARY_DIR}/HalvexFileServicesConfigVersion.cmake
        DESTINATION ${HFS_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so an installed
# tree can be moved.
file(RELATIVE_PATH HFS_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" HFS_PC_TO_PREFIX "${HFS_PC_TO_PREFIX}")
configure_file(cmake/HalvexFileServices.pc.in ${PROJECT_BINARY_DIR}/HalvexFileServices.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/HalvexFileServices.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
