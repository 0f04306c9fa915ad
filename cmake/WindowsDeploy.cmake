# What a Windows program that ships our DLLs needs of them: a version
# resource in each binary, halvexfs.exe's manifest, debug information in a
# PDB file beside each, and the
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

# Debug information: CodeView, which lld writes into NAME.pdb beside each
# shipped binary, installed beside it. The binary records only the PDB's
# file name, as Windows' own release binaries do, so a debugger looks beside
# the binary and on its symbol path rather than in our build tree.
set(HFS_PDB_TARGETS XEBPlatform HalvexFileServices)
if(TARGET halvexfs)
  list(APPEND HFS_PDB_TARGETS halvexfs)
endif()
foreach(target IN LISTS HFS_PDB_TARGETS)
  set(pdb $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb)
  target_link_options(${target} PRIVATE "LINKER:--pdb=${pdb}" "LINKER:--Xlink=-pdbaltpath:%_PDB%")
  install(FILES ${pdb} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The installed binaries lose the DWARF that GCC's static runtime libraries
# bring along (lld keeps it in the binary beside the PDB); the PDB still
# matches them, since it is found by the identifier in their debug
# directory. Run once every install rule of the top directory has been
# declared, so the binaries are in place when it runs.
find_program(HFS_LLVM_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)
function(hfs_install_strip_dwarf)
  foreach(target IN LISTS HFS_PDB_TARGETS)
    install(CODE "
      execute_process(COMMAND \"${HFS_LLVM_OBJCOPY}\" --strip-debug
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
                      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endfunction()
cmake_language(DEFER CALL hfs_install_strip_dwarf)

hfs_windows_resources(XEBPlatform "Halvex platform layer")
hfs_windows_resources(HalvexFileServices "Halvex File Services")
if(TARGET halvexfs)
  hfs_windows_resources(halvexfs "Halvex File Services command-line tool" MANIFEST)
endif()

install(FILES data/msgcatalog/XEBCopyAsNew.msg DESTINATION ${CMAKE_INSTALL_BINDIR}/msgcatalog
        COMPONENT runtime)
