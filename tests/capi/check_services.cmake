cmake_policy(VERSION 3.25)

# Compares the services of the C++ header with their C counterparts and fails
# on any difference:
#   - every public static service of the C++ classes (an overload counts once
#     for each declaration) has a C function whose comment opens with its
#     name ("// C++: Class::Service");
#   - every C function of the C header is in the .def file and the other way
#     round, and the library exports each of them.
# Arguments: CXX_HEADER, C_HEADER, DEF_FILE, LIBRARY; NM for a shared library,
# or OBJDUMP and CXXFILT for a DLL.

set(problems)
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

# The public static services of the C++ classes.
file(READ ${CXX_HEADER} cxx)
# A ';' would split CMake's lists: each becomes a '`', which C++ never uses.
string(REPLACE ";" "`" cxx "${cxx}")
# Comments may hold braces and words like "static".
string(REGEX REPLACE "//[^\n]*" "" cxx "${cxx}")
string(REGEX MATCHALL "class HFS_API [A-Za-z_0-9]+ {[^}]*}" classes "${cxx}")
set(services)
foreach(class_text IN LISTS classes)
  string(REGEX REPLACE "^class HFS_API ([A-Za-z_0-9]+) .*" "\\1" class "${class_text}")
  string(FIND "${class_text}" "private:" private_at)
  if(NOT private_at EQUAL -1)
    string(SUBSTRING "${class_text}" 0 ${private_at} class_text)
  endif()
  string(REGEX MATCHALL "static [^`(]*[ &*]([A-Za-z_0-9]+)\\(" declarations "${class_text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE ".*[ &*]([A-Za-z_0-9]+)\\($" "\\1" service "${declaration}")
    list(APPEND services "${class}::${service}")
  endforeach()
endforeach()
list(LENGTH services service_count)
if(service_count EQUAL 0)
  message(FATAL_ERROR "no services found in ${CXX_HEADER}")
endif()

# The C functions and the services their comments name.
file(READ ${C_HEADER} c_text)
string(REPLACE ";" "`" c_text "${c_text}")
string(REGEX MATCHALL "// C\\+\\+: [A-Za-z_0-9]+::[A-Za-z_0-9]+" tags "${c_text}")
list(TRANSFORM tags REPLACE "^// C\\+\\+: " "")
string(REGEX MATCHALL "HFS_API [^`(]*[ *]hfs_[a-z_0-9]+\\(" c_declarations "${c_text}")
list(TRANSFORM c_declarations REPLACE ".*[ *](hfs_[a-z_0-9]+)\\($" "\\1")

# Service by service: as many C functions as C++ declarations.
set(all_names ${services} ${tags})
list(REMOVE_DUPLICATES all_names)
foreach(name IN LISTS all_names)
  set(want ${services})
  list(FILTER want INCLUDE REGEX "^${name}$")
  list(LENGTH want want_count)
  set(have ${tags})
  list(FILTER have INCLUDE REGEX "^${name}$")
  list(LENGTH have have_count)
  if(want_count EQUAL 0)
    problem("the C header names ${name}, which the C++ header does not declare")
  elseif(NOT want_count EQUAL have_count)
    problem("${name}: ${want_count} C++ declaration(s), ${have_count} C function(s)")
  endif()
endforeach()

# The .def file lists exactly the C header's functions.
file(STRINGS ${DEF_FILE} def_lines REGEX "^[ \t]+hfs_[a-z_0-9]+")
list(TRANSFORM def_lines STRIP)
foreach(function IN LISTS c_declarations)
  if(NOT function IN_LIST def_lines)
    problem("${function} is missing from ${DEF_FILE}")
  endif()
endforeach()
foreach(function IN LISTS def_lines)
  if(NOT function IN_LIST c_declarations)
    problem("${DEF_FILE} lists ${function}, which the C header does not declare")
  endif()
endforeach()

# What the library exports: plain C names as they are, C++ ones demangled.
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "no export table in ${LIBRARY}")
  endif()
  string(SUBSTRING "${table}" ${at} -1 table)
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
  list(TRANSFORM rows REPLACE "^\t\\[ *[0-9]+\\] " "")
  execute_process(COMMAND ${CXXFILT} ${rows} OUTPUT_VARIABLE exported RESULT_VARIABLE rc)
else()
  execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY} OUTPUT_VARIABLE exported
                  RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the exports of ${LIBRARY}")
endif()
foreach(function IN LISTS c_declarations)
  if(NOT exported MATCHES "(^|[ \n])${function}(\n|$)")
    problem("${LIBRARY} does not export ${function}")
  endif()
endforeach()
list(LENGTH tags tag_count)
message(STATUS "${service_count} C++ service declarations: ${tag_count} with a C function")
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "C interface and C++ header differ:\n  ${text}")
endif()
