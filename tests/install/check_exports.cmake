# Fails unless the library exports the marker under its plain C name, the
# frame's services, the eight DLName services and the six assignment
# operators of the service classes.
# A DLL (OBJDUMP and CXXFILT given) is read from its export table, each name
# put in nm's form ("T name", demangled), so that one list serves both.
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIBRARY}")
  endif()
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no export table in ${LIBRARY}")
  endif()
  string(SUBSTRING "${table}" ${at} -1 table)
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
  set(names)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\t\\[ *[0-9]+\\] " "" name "${row}")
    list(APPEND names "${name}")
  endforeach()
  execute_process(COMMAND ${CXXFILT} ${names} OUTPUT_VARIABLE demangled RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "c++filt failed")
  endif()
  string(REGEX REPLACE "([^\n]+)" "T \\1" symbols "${demangled}")
else()
  execute_process(COMMAND nm -DC --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
endif()
set(expected
  "T TORVANE_QUIB2_INTERNAL_HalvexFileServices"
  "HalvexFileServices::SplitFolderAndFileName(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
  "HalvexFileServices::CreateFullPath(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
  "HalvexMorlaDLNameServices::CheckIfDLNameExists(XEBUnicodeString&, unsigned char&)"
  "HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(unsigned char&)"
  "HalvexMorlaDLNameServices::GetDLNames(XEBUnicodeString*, XEBListValXEBUnicodeString&)"
  "HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(XEBUnicodeString&, XEBUnicodeString&)"
  "HalvexMorlaDLNameServices::GetRealNameIfDLName(XEBUnicodeString&, XEBUnicodeString&)"
  "HalvexMorlaDLNameServices::GetRealPathfromDLName(XEBUnicodeString&, XEBUnicodeString&)"
  "HalvexMorlaDLNameServices::SetDLNameForPath(XEBUnicodeString const&, XEBUnicodeString&)"
  "HalvexMorlaDLNameServices::SetReportLocationDLName(XEBUnicodeString&)")
foreach(class HalvexMorlaDLNameServices HalvexFileServices HalvexPreferenceFileServices)
  list(APPEND expected "${class}::operator=(${class} const&)" "${class}::operator=(${class}&&)")
endforeach()
foreach(symbol IN LISTS expected)
  string(FIND "${symbols}" "${symbol}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not exported: ${symbol}")
  endif()
endforeach()
list(LENGTH expected count)
message(STATUS "all ${count} expected symbols exported")
