# The C interface (include/HalvexFileServicesC.h): installed beside the C++
# header, with the Python module over it; on Windows also an MSVC-format
# import library for its functions, made from src/capi/HalvexFileServicesC.def.
enable_language(C)

install(FILES include/HalvexFileServicesC.h DESTINATION ${HFS_INCLUDE_SUBDIR} COMPONENT development)
# The Python module finds the library from where it is installed:
# <prefix>/share/halvex/python/halvexfs.
install(DIRECTORY python/halvexfs DESTINATION ${HFS_DATA_SUBDIR}/python COMPONENT python
        PATTERN __pycache__ EXCLUDE)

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
