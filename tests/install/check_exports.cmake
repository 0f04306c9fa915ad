# Fails unless the library exports the marker under its plain C name, the
# frame's services and the six assignment operators of the service classes.
execute_process(COMMAND nm -DC --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(expected
  "T TORVANE_QUIB2_INTERNAL_HalvexFileServices"
  "HalvexFileServices::SplitFolderAndFileName(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
  "HalvexFileServices::CreateFullPath(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)")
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
