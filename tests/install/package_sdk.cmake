# Makes the Windows SDK archive with CPack, unpacks it into an empty folder
# and holds it to its layout: bin/ only what a program ships (the binaries and
# msgcatalog/), lib/ both kinds of import library, include/halvex/, debug/
# the debug files of the binaries, share/doc/ the manual (once built), the
# README; then builds the MSVC-ABI client against the unpacked tree and runs
# it under Wine from its bin/ folder.
# Arguments: BUILD_DIR, WORK_DIR, VERSION, and for the client SOURCE_DIR,
# CLANG, LLD_LINK, DLLTOOL, WINE (as tests/capi/msvc_client/run_client.cmake).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

run(cpack -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages)
set(archive ${WORK_DIR}/packages/HalvexFileServices-${VERSION}-win64-sdk.zip)
if(NOT EXISTS ${archive})
  message(FATAL_ERROR "no archive ${archive}")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${archive})
set(sdk ${WORK_DIR}/unpacked/HalvexFileServices-${VERSION}-win64-sdk)

set(problems)
set(expected README.txt bin/HalvexFileServices.dll bin/XEBPlatform.dll bin/halvexfs.exe
    bin/msgcatalog/XEBCopyAsNew.msg lib/HalvexFileServices.lib lib/libHalvexFileServices.dll.a
    lib/libXEBPlatform.dll.a include/halvex/HalvexFileServicesC.h include/halvex/HalvexFileServices.h
    include/halvex/platform/XEBResult.h)
if(EXISTS ${BUILD_DIR}/docs/html/index.html)
  list(APPEND expected share/doc/halvex/html/index.html)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${sdk}/${file})
    list(APPEND problems "not in the archive: ${file}")
  endif()
endforeach()
file(GLOB bin RELATIVE ${sdk}/bin ${sdk}/bin/*)
foreach(name IN LISTS bin)
  if(NOT name MATCHES "[.](dll|exe)$" AND NOT name STREQUAL "msgcatalog")
    list(APPEND problems "bin/ holds ${name}, which a program does not ship")
  endif()
endforeach()
# The debug files are those of the shipped binaries: each binary of bin/ has
# one, named after it, whatever its format.
file(GLOB debug RELATIVE ${sdk}/debug ${sdk}/debug/*)
foreach(binary HalvexFileServices.dll XEBPlatform.dll halvexfs.exe)
  string(REGEX REPLACE "[.](dll|exe)$" "" stem ${binary})
  if(NOT debug MATCHES "(^|;)${stem}[.][^;]+")
    list(APPEND problems "debug/ holds nothing for ${binary}: ${debug}")
  endif()
endforeach()
file(GLOB top RELATIVE ${sdk} ${sdk}/*)
file(GLOB share RELATIVE ${sdk}/share ${sdk}/share/*)
if(NOT top STREQUAL "README.txt;bin;debug;include;lib;share" OR NOT share STREQUAL "doc")
  list(APPEND problems "the archive holds ${top}, share/ ${share}")
endif()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "the SDK archive is not laid out as shipped:\n  ${text}")
endif()

file(GLOB_RECURSE shipped RELATIVE ${sdk} ${sdk}/bin/*.dll ${sdk}/bin/*.exe ${sdk}/debug/*)
file(SIZE ${archive} size)
message(STATUS "${archive}: ${size} bytes")
foreach(file IN LISTS shipped)
  file(SIZE ${sdk}/${file} size)
  message(STATUS "  ${file}: ${size} bytes")
endforeach()

set(PREFIX ${sdk})
set(WORK_DIR ${WORK_DIR}/client)
include(${CMAKE_CURRENT_LIST_DIR}/../capi/msvc_client/run_client.cmake)
