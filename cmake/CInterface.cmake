# The C interface (include/HalvexFileServicesC.h): installed beside the C++
# header, with the Python module over it; on Windows also an MSVC-format
# import library for its functions, made from src/capi/HalvexFileServicesC.def.
enable_language(C)

install(FILES include/HalvexFileServicesC.h DESTINATION ${HFS_INCLUDE_SUBDIR} COMPONENT development)
# The Python module finds the library from where it is installed:
# <prefix>/share/halvex/python/halvexfs.
install(DIRECTORY python/halvexfs DESTINATION ${HFS_DATA_SUBDIR}/python COMPONENT python
        PATTERN __pycache__ EXCLUDE)

# The python_wheel target: halvexfs-VERSION-py3-none-linux_ARCH.whl in dist/,
# the module with both libraries beside it, which needs nothing else
# installed (Debian's python3-build, python3-setuptools and python3-wheel
# build it offline).
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  # Debian's interpreter first: its build, setuptools and pytest.
  find_program(HFS_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(HFS_PYTHON3 NAMES python3)
  set(HFS_WHEEL ${PROJECT_BINARY_DIR}/dist/halvexfs-${PROJECT_VERSION}-py3-none-linux_${CMAKE_SYSTEM_PROCESSOR}.whl)
  set(HFS_WHEEL_COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/python
      -DCATALOG_DIR=${PROJECT_SOURCE_DIR}/data/msgcatalog
      -DLIBRARY=$<TARGET_SONAME_FILE:HalvexFileServices>
      -DPLATFORM_LIBRARY=$<TARGET_SONAME_FILE:XEBPlatform>
      -DSTAGE=${PROJECT_BINARY_DIR}/python-wheel -DOUT_DIR=${PROJECT_BINARY_DIR}/dist
      -DVERSION=${PROJECT_VERSION} -DPYTHON=${HFS_PYTHON3} -DSTRIP=${CMAKE_STRIP}
      -P ${PROJECT_SOURCE_DIR}/python/build_wheel.cmake)
  file(GLOB hfs_wheel_sources CONFIGURE_DEPENDS python/halvexfs/* data/msgcatalog/*.msg)
  add_custom_command(OUTPUT ${HFS_WHEEL} COMMAND ${HFS_WHEEL_COMMAND}
      DEPENDS HalvexFileServices XEBPlatform ${hfs_wheel_sources} python/setup.py
              python/pyproject.toml.in python/build_wheel.cmake
      COMMENT "Python wheel ${HFS_WHEEL}")
  add_custom_target(python_wheel DEPENDS ${HFS_WHEEL})
endif()

if(WIN32)
  # MSVC and the tools that speak its format (lld-link, C#'s and Rust's
  # toolchains) link HalvexFileServices.lib; mingw links the .dll.a.
  find_program(HFS_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(HFS_C_DEF ${PROJECT_SOURCE_DIR}/src/capi/HalvexFileServicesC.def)
  set(HFS_MSVC_IMPORT_LIB ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/HalvexFileServices.lib)
  add_custom_command(OUTPUT ${HFS_MSVC_IMPORT_LIB}
      COMMAND ${HFS_DLLTOOL} -m i386:x86-64 -d ${HFS_C_DEF} -l ${HFS_MSVC_IMPORT_LIB}
              -D HalvexFileServices.dll
      DEPENDS ${HFS_C_DEF}
      COMMENT "MSVC import library of the C interface")
  add_custom_target(hfs_msvc_import_lib ALL DEPENDS ${HFS_MSVC_IMPORT_LIB})
  install(FILES ${HFS_MSVC_IMPORT_LIB} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()
