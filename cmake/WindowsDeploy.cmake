# What a Windows program that ships our DLLs needs of them: a version
# resource in each binary, halvexfs.exe's manifest, debug information in
# separate files (the installed binaries carry only a link to them), and the
# message catalogues in bin/msgcatalog, beside the DLLs, where the platform
# looks first after the override variable.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

# hfs_windows_resources(TARGET DESCRIPTION [MANIFEST]): the version resource,
# and with MANIFEST the application manifest, compiled into TARGET.
function(hfs_windows_resources target description)
  set(HFS_RC_NAME ${target})
  set(HFS_RC_DESCRIPTION "${description}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(HFS_RC_TYPE VFT_APP)
    set(HFS_RC_FILE ${target}.exe)
  else()
    set(HFS_RC_TYPE VFT_DLL)
    set(HFS_RC_FILE ${target}.dll)
  endif()
  set(HFS_RC_EXTRA "")
  set(dir ${PROJECT_BINARY_DIR}/windows-resources)
  if("MANIFEST" IN_LIST ARGN)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/${target}.exe.manifest.in
                   ${dir}/${target}.exe.manifest @ONLY)
    # 1 is the manifest a process is started with; 24 is RT_MANIFEST.
    set(HFS_RC_EXTRA "1 24 \"${dir}/${target}.exe.manifest\"")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in ${dir}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()

# The installed (shipped) binaries carry no debug information: it moves to
# NAME.debug beside each, and the binary keeps a link to that file
# (.gnu_debuglink, with its checksum) that gdb follows; the symbol table
# goes with the debug information. The build tree keeps
# its binaries whole. Run once every install rule of the top directory has
# been declared, so the binaries are in place when it runs.
find_program(HFS_OBJCOPY NAMES ${HFS_MINGW_TRIPLE}-objcopy objcopy REQUIRED)
find_program(HFS_OBJDUMP NAMES ${HFS_MINGW_TRIPLE}-objdump objdump REQUIRED)
set(HFS_SPLIT_DEBUG_TARGETS XEBPlatform HalvexFileServices)
if(TARGET halvexfs)
  list(APPEND HFS_SPLIT_DEBUG_TARGETS halvexfs)
endif()
function(hfs_install_split_debug_info)
  foreach(target IN LISTS HFS_SPLIT_DEBUG_TARGETS)
    install(CODE "
      set(binary \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
      # A binary that an earlier install left in place is split already.
      execute_process(COMMAND \"${HFS_OBJDUMP}\" -h \"\${binary}\" OUTPUT_VARIABLE sections
                      COMMAND_ERROR_IS_FATAL ANY)
      if(sections MATCHES \"[.]debug_info\")
        execute_process(COMMAND \"${HFS_OBJCOPY}\" --only-keep-debug \"\${binary}\" \"\${binary}.debug\"
                        COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND \"${HFS_OBJCOPY}\" --strip-debug --strip-unneeded \"--add-gnu-debuglink=\${binary}.debug\" \"\${binary}\"
                        COMMAND_ERROR_IS_FATAL ANY)
        message(STATUS \"Split debug information: \${binary}.debug\")
      endif()")
  endforeach()
endfunction()
cmake_language(DEFER CALL hfs_install_split_debug_info)

hfs_windows_resources(XEBPlatform "Halvex platform layer")
hfs_windows_resources(HalvexFileServices "Halvex File Services")
if(TARGET halvexfs)
  hfs_windows_resources(halvexfs "Halvex File Services command-line tool" MANIFEST)
endif()

install(FILES data/msgcatalog/XEBCopyAsNew.msg DESTINATION ${CMAKE_INSTALL_BINDIR}/msgcatalog
        COMPONENT runtime)
