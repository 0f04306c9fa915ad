# Installs the Windows build into a fresh prefix and checks what a program
# that ships it gets: a version resource (RT_VERSION, 16) in each binary and
# halvexfs.exe's manifest (RT_MANIFEST, 24) with long paths and UTF-8; the
# binaries without debug information but with a link to their .debug file,
# which holds it, and which gdb finds; both import libraries; the message
# catalogue beside the DLLs.
# Arguments: BUILD_DIR, WORK_DIR, OBJDUMP, OBJCOPY, GDB.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(problems)

include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(binary HalvexFileServices.dll XEBPlatform.dll halvexfs.exe)
  set(path ${prefix}/bin/${binary})
  run(${OBJDUMP} -p ${path})
  if(NOT last_output MATCHES "Resource Directory section:[^\n]*\n[^\n]*\n[^\n]*Entry: ID: 0x000010")
    list(APPEND problems "${binary}: no version resource")
  endif()
  if(binary STREQUAL "halvexfs.exe" AND NOT last_output MATCHES "Entry: ID: 0x000018")
    list(APPEND problems "${binary}: no manifest resource")
  endif()
  run(${OBJDUMP} -h ${path})
  if(last_output MATCHES "[.]debug_")
    list(APPEND problems "${binary}: still holds debug information")
  endif()
  run(${OBJCOPY} --dump-section .gnu_debuglink=${WORK_DIR}/${binary}.link ${path}
      ${WORK_DIR}/${binary}.unused)
  file(STRINGS ${WORK_DIR}/${binary}.link link_name LIMIT_COUNT 1)
  if(NOT link_name STREQUAL "${binary}.debug")
    list(APPEND problems "${binary}: links to '${link_name}', not ${binary}.debug")
  endif()
  run(${OBJDUMP} -h ${path}.debug)
  if(NOT last_output MATCHES "[.]debug_info")
    list(APPEND problems "${binary}.debug: no debug information")
  endif()
endforeach()

# The text of the manifest, as it was compiled in.
foreach(setting "<longPathAware[^>]*>true</longPathAware>" "<activeCodePage[^>]*>UTF-8</activeCodePage>")
  file(STRINGS ${prefix}/bin/halvexfs.exe found REGEX "${setting}")
  if(NOT found)
    list(APPEND problems "halvexfs.exe: the manifest lacks ${setting}")
  endif()
endforeach()

# A debugger finds the source lines through the link alone.
execute_process(COMMAND ${GDB} -nx -batch -ex "info line hfs_get_file_extension"
                        ${prefix}/bin/HalvexFileServices.dll
                OUTPUT_VARIABLE gdb_out ERROR_VARIABLE gdb_err TIMEOUT 60)
if(NOT gdb_out MATCHES "CInterface[.]cpp")
  list(APPEND problems "gdb found no line for hfs_get_file_extension:\n${gdb_out}${gdb_err}")
endif()

foreach(file lib/HalvexFileServices.lib lib/libHalvexFileServices.dll.a
             include/halvex/HalvexFileServicesC.h bin/msgcatalog/XEBCopyAsNew.msg)
  if(NOT EXISTS ${prefix}/${file})
    list(APPEND problems "not installed: ${file}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "the installed Windows tree is not as shipped:\n  ${text}")
endif()
foreach(binary HalvexFileServices.dll XEBPlatform.dll halvexfs.exe)
  file(SIZE ${prefix}/bin/${binary} size)
  file(SIZE ${prefix}/bin/${binary}.debug debug_size)
  message(STATUS "${binary}: ${size} bytes shipped, ${debug_size} bytes of debug information")
endforeach()
