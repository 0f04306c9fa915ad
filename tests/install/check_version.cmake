# The version is written once, in project(VERSION) of the top CMakeLists.txt;
# everything that states it must say the same: halvexfs --version, the
# library's hfs_version, the pkg-config file, the CMake package version file,
# the shared library's file name (Linux) and the version resource of each
# binary (Windows). The Debian packages and the SDK archive are held to it by
# their own tests.
# Arguments: SOURCE_DIR, TOOL, VERSION_PROGRAM, LIBRARY, PC_FILE,
# VERSION_FILE, RUN (the command list that runs a program, may be empty),
# RESOURCE_BINARIES (Windows: the binaries with a version resource), OBJCOPY
# and WORK_DIR with them.
include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

file(READ ${SOURCE_DIR}/CMakeLists.txt top)
if(NOT top MATCHES "project\\([^)]*VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
  message(FATAL_ERROR "no project(VERSION) in ${SOURCE_DIR}/CMakeLists.txt")
endif()
set(version ${CMAKE_MATCH_1})
set(problems)
function(expect what found)
  if(NOT found STREQUAL version)
    list(APPEND problems "${what} says '${found}', the project ${version}")
    set(problems ${problems} PARENT_SCOPE)
  endif()
  message(STATUS "${what}: ${found}")
endfunction()

run(${RUN} ${TOOL} --version)
string(REGEX REPLACE "^halvexfs ([^\n]*)\n$" "\\1" found "${last_output}")
expect("halvexfs --version" "${found}")
run(${RUN} ${VERSION_PROGRAM})
string(STRIP "${last_output}" found)
expect("hfs_version" "${found}")
file(STRINGS ${PC_FILE} found REGEX "^Version: ")
string(REPLACE "Version: " "" found "${found}")
expect("the pkg-config file" "${found}")
file(STRINGS ${VERSION_FILE} found REGEX "^set\\(PACKAGE_VERSION \"")
string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" found "${found}")
expect("the CMake package version file" "${found}")
if(LIBRARY MATCHES "[.]so[.]([^/]*)$")
  expect("the shared library's file name" "${CMAKE_MATCH_1}")
endif()
# A version resource holds its texts in UTF-16: the key, NULs up to the next
# four-byte boundary, the value (digits and dots here).
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()
foreach(binary IN LISTS RESOURCE_BINARIES)
  get_filename_component(name ${binary} NAME)
  run(${OBJCOPY} -O binary --only-section=.rsrc ${binary} ${WORK_DIR}/${name}.rsrc)
  file(READ ${WORK_DIR}/${name}.rsrc resources HEX)
  foreach(key FileVersion ProductVersion)
    utf16_hex(${key} key_hex)
    set(found "(none)")
    if(resources MATCHES "${key_hex}(0000)+(((3[0-9]|2e)00)+)0000")
      string(REGEX REPLACE "(..)00" "\\1" value_hex "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "(..)" "%\\1" found "${value_hex}")
      # The digits and dots back from their codes.
      string(REPLACE "%2e" "." found "${found}")
      foreach(digit RANGE 9)
        string(REPLACE "%3${digit}" "${digit}" found "${found}")
      endforeach()
    endif()
    expect("${name}'s ${key}" "${found}")
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "the version is not the project's everywhere:\n  ${text}")
endif()
