# Installs the Windows build into a fresh prefix and checks what a program
# that ships it gets: a version resource (RT_VERSION, 16) in each binary and
# halvexfs.exe's manifest (RT_MANIFEST, 24) with long paths and UTF-8; the
# binaries without DWARF, each with its PDB beside it, which Windows
# debuggers read: llvm-pdbutil finds every exported C function there with its
# source line, and llvm-symbolizer turns an address inside one into its
# function and line; both import libraries; the message catalogue beside the
# DLLs.
# Arguments: BUILD_DIR, WORK_DIR, DEF_FILE, OBJDUMP, READOBJ, PDBUTIL, SYMBOLIZER.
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
    list(APPEND problems "${binary}: still holds DWARF debug information")
  endif()
  # The debug directory names the PDB by its file name alone, and it is there.
  get_filename_component(base ${binary} NAME_WE)
  run(${READOBJ} --coff-debug-directory ${path})
  if(NOT last_output MATCHES "PDBFileName: ${base}[.]pdb\n")
    list(APPEND problems "${binary}: its debug directory does not name ${base}.pdb:\n${last_output}")
  endif()
  if(NOT EXISTS ${prefix}/bin/${base}.pdb)
    list(APPEND problems "not installed: bin/${base}.pdb")
  endif()
endforeach()

# The text of the manifest, as it was compiled in.
foreach(setting "<longPathAware[^>]*>true</longPathAware>" "<activeCodePage[^>]*>UTF-8</activeCodePage>")
  file(STRINGS ${prefix}/bin/halvexfs.exe found REGEX "${setting}")
  if(NOT found)
    list(APPEND problems "halvexfs.exe: the manifest lacks ${setting}")
  endif()
endforeach()

# The PDB of the DLL holds every exported C function with the source file
# and line where its code begins: its procedure record gives its address,
# and the line table that starts at that address its file and line.
file(STRINGS ${DEF_FILE} exports REGEX "^  hfs_")
list(TRANSFORM exports STRIP)
list(LENGTH exports export_count)
if(export_count LESS 40)
  list(APPEND problems "${DEF_FILE}: only ${export_count} exports read")
endif()
set(pdb ${prefix}/bin/HalvexFileServices.pdb)
run(${PDBUTIL} dump -symbols ${pdb})
set(symbols "${last_output}")
run(${PDBUTIL} dump -l ${pdb})
string(REPLACE "\n" ";" line_dump "${last_output}")
foreach(name IN LISTS exports)
  if(NOT symbols MATCHES "S_GPROC32 [^\n]*`${name}`\n[^\n]*addr = 0001:([0-9]+)")
    list(APPEND problems "${pdb}: no procedure ${name}")
    continue()
  endif()
  math(EXPR offset "${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  string(TOUPPER "${offset}" offset)
  string(REGEX REPLACE "^0X" "" offset "${offset}")
  string(LENGTH "${offset}" digits)
  while(digits LESS 8)
    string(PREPEND offset "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  set(source "")
  set(line "")
  set(found FALSE)
  foreach(entry IN LISTS line_dump)
    if(found)
      string(REGEX MATCH "^ +([0-9]+) ${offset}" hit "${entry}")
      if(hit)
        set(line ${CMAKE_MATCH_1})
      endif()
      break()
    elseif(entry MATCHES "^(/[^ ]+[.](cpp|h)) ")
      set(source ${CMAKE_MATCH_1})
    elseif(entry MATCHES "^  0001:${offset}-")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found OR NOT source MATCHES "/src/capi/" OR line STREQUAL "" OR line EQUAL 0)
    list(APPEND problems "${pdb}: ${name} at 0001:${offset} has no source line (${source}:${line})")
  endif()
endforeach()

# An address inside hfs_get_file_extension, as a crash dump gives it,
# symbolised from the installed DLL and the PDB beside it.
run(${OBJDUMP} -p ${prefix}/bin/HalvexFileServices.dll)
set(exports_dump "${last_output}")
if(exports_dump MATCHES "ImageBase[ \t]+([0-9a-fA-F]+)" AND
   exports_dump MATCHES "\\[ *([0-9]+)\\] hfs_get_file_extension\n")
  set(ordinal ${CMAKE_MATCH_1})
  string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" unused "${exports_dump}")
  set(image_base ${CMAKE_MATCH_1})
  string(REGEX MATCH "\\[ *${ordinal}\\] \\+base\\[ *${ordinal}\\] ([0-9a-fA-F]+) Export RVA" unused
         "${exports_dump}")
  math(EXPR inside "0x${image_base} + 0x${CMAKE_MATCH_1} + 16" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND ${SYMBOLIZER} --obj=${prefix}/bin/HalvexFileServices.dll ${inside}
                  WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE symbolised ERROR_VARIABLE symbolised)
  if(NOT symbolised MATCHES "^hfs_get_file_extension\n/[^\n]*/src/capi/CInterface[.]cpp:[1-9][0-9]*:")
    list(APPEND problems "llvm-symbolizer of ${inside}:\n${symbolised}")
  endif()
else()
  list(APPEND problems "HalvexFileServices.dll: no export hfs_get_file_extension")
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
  get_filename_component(base ${binary} NAME_WE)
  file(SIZE ${prefix}/bin/${binary} size)
  file(SIZE ${prefix}/bin/${base}.pdb debug_size)
  message(STATUS "${binary}: ${size} bytes shipped, ${debug_size} bytes of PDB")
endforeach()
