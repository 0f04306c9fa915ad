# The packages, made by the package target with CPack from the install rules:
# on Linux three Debian packages cut along the install components, on Windows
# one SDK archive. Every version they carry is the project's.
set(CPACK_PACKAGE_NAME halvexfileservices)
set(CPACK_PACKAGE_VENDOR Halvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Halvex File Services maintainers <fileservices@halvex.example>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackagingStage.cmake)
set(HFS_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)

if(WIN32)
  # The SDK: bin/ what a program ships, lib/ both kinds of import library,
  # include/halvex/, debug/ the debug files, share/doc/ the manual, and a
  # README for Windows callers. The Python module and the second copy of the
  # catalogue (components python and data) stay out.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_PACKAGE_FILE_NAME HalvexFileServices-${PROJECT_VERSION}-win64-sdk)
  set(CPACK_INSTALL_CMAKE_PROJECTS)
  foreach(component runtime development tool debug Unspecified)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${component} /)
  endforeach()
  configure_file(packaging/windows/README.txt.in ${HFS_PACKAGING_DIR}/README.txt @ONLY)
  # Only in the archive, whose layout it describes.
  install(FILES ${HFS_PACKAGING_DIR}/README.txt DESTINATION . COMPONENT development EXCLUDE_FROM_ALL)
  set(HFS_PACKAGE_LAYOUT sdk)
else()
  set(CPACK_GENERATOR DEB)
  # A Windows build splits its debug information off itself
  # (cmake/WindowsDeploy.cmake); here the packages ship stripped binaries.
  set(CPACK_STRIP_FILES ON)
  # Each package's description is its own, synopsis first; CPack would put
  # the project's summary above it.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  set(HFS_PACKAGE_LAYOUT deb)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime development tool)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The tool needs the library package of its own version: on Windows for the
  # DLLs, on Linux for the message catalogues and the SQLite it loads when a
  # command opens a preference store, which shlibdeps cannot see.
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
  set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

  set(hfs_runtime libhalvexfileservices${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${hfs_runtime})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # The loader's cache is refreshed by the ldconfig trigger (CPack's
  # maintainer scripts call ldconfig as well, which lintian warns about).
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
      "file services for a desktop design application\n"
      "HalvexFileServices gives the modules of a design application logical\n"
      "directory names, file-name and extension analysis, name validation, file\n"
      "status queries, directory listing, working folders, exchange preferences\n"
      "and message-bus streaming. This package holds the shared library, the\n"
      "XEBPlatform layer it stands on, and their message catalogue.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libhalvexfileservices-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "file services for a desktop design application - development files\n"
      "The C++ and C headers of HalvexFileServices and XEBPlatform, the CMake\n"
      "package (find_package(HalvexFileServices)), the pkg-config file and the\n"
      "reference manual.")
  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME halvexfs)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_TOOL_DESCRIPTION
      "file services of a design application from the command line\n"
      "halvexfs puts every service of HalvexFileServices in a user's hands:\n"
      "paths, names and extensions, file status, listings, folder chains,\n"
      "working folders, logical directory names, preferences and message\n"
      "streaming. With its manual page and bash completion.")
  string(REPLACE ";" "" CPACK_DEBIAN_RUNTIME_DESCRIPTION "${CPACK_DEBIAN_RUNTIME_DESCRIPTION}")
  string(REPLACE ";" "" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION}")
  string(REPLACE ";" "" CPACK_DEBIAN_TOOL_DESCRIPTION "${CPACK_DEBIAN_TOOL_DESCRIPTION}")

  # Each package's copyright and changelog, in its own documentation folder,
  # as Debian policy asks; only in the packages (EXCLUDE_FROM_ALL).
  configure_file(packaging/debian/changelog.in ${HFS_PACKAGING_DIR}/changelog @ONLY)
  foreach(component runtime development tool)
    string(TOUPPER ${component} upper)
    install(FILES packaging/debian/copyright ${HFS_PACKAGING_DIR}/changelog
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()
# What the staging script needs to know (cmake/PackagingStage.cmake).
set(CPACK_HFS_PACKAGE_LAYOUT ${HFS_PACKAGE_LAYOUT})
set(CPACK_HFS_BINDIR ${CMAKE_INSTALL_BINDIR})
include(CPack)
