# Fails unless the library exports the marker under its plain C name, every
# service of the index and the six assignment operators of the service classes.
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
# The index of exported operations, one block per class. A name that takes
# const arguments is written as the demangler writes it (XEBUnicodeString const&).
set(expected "T TORVANE_QUIB2_INTERNAL_HalvexFileServices")
foreach(operation
    "XEBCheckSpecialChar(XEBUnicodeString const&)"
    "XEBRemoveSpecialChar(XEBUnicodeString const&, XEBUnicodeString&)"
    "CheckFilePathLength(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
    "CreateFullPath(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
    "CreateTemporaryFolder(XEBUnicodeString const&, XEBUnicodeString&, XEBUnicodeString&, unsigned char)"
    "CreateUniqueTemporaryFolder(XEBUnicodeString const&, XEBUnicodeString&, XEBUnicodeString&)"
    "DeleteTemporaryFolder(XEBUnicodeString const&)"
    "FormatCorrespondingWithFileExtension(XEBUnicodeString&, XEBUnicodeString&)"
    "GetFileDateOfCreation(XEBUnicodeString&, XEBUnicodeString&)"
    "GetFileExtension(XEBUnicodeString&, unsigned char)"
    "GetFileGenericExtension(XEBUnicodeString&)"
    "GetFileName(XEBUnicodeString&, unsigned char)"
    "GetFileNames(XEBUnicodeString const&, XEBListValXEBUnicodeString&, XEBListValXEBUnicodeString&)"
    "GetFileSize(XEBUnicodeString&, double&)"
    "IsFileAlreadyExist(XEBUnicodeString&, XEBUnicodeString&)"
    "IsFileAlreadyExist(XEBUnicodeString&)"
    "IsFileReadOnly(XEBUnicodeString&, XEBUnicodeString&)"
    "IsFullFilePathAvailable(XEBUnicodeString&, unsigned char&)"
    "IsPathAvailable(XEBUnicodeString&, unsigned char&)"
    "SplitFolderAndFileName(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
    "StreamString(XEBUnicodeString&, XEBRawCollint&, int&, char*&)"
    "TestFolders(XEBUnicodeString&)"
    "ValidateFileAccess(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
    "ValidateFormat(XEBUnicodeString&, XEBUnicodeString&, XEBUnicodeString&)"
    "_createFolders(XEBUnicodeString&)")
  list(APPEND expected "HalvexFileServices::${operation}")
endforeach()
foreach(operation
    "ReadPreferenceFile(ExchangeModeType, XEBUnicodeString**&, int&, XEBUnicodeString&)"
    "SaveToPreferenceFile(ExchangeModeType, XEBListValXEBUnicodeString&, XEBUnicodeString&)")
  list(APPEND expected "HalvexPreferenceFileServices::${operation}")
endforeach()
foreach(operation
    "CheckIfDLNameExists(XEBUnicodeString&, unsigned char&)"
    "GetDLNameSettingActivationStatus(unsigned char&)"
    "GetDLNames(XEBUnicodeString*, XEBListValXEBUnicodeString&)"
    "GetExistingDLNameforFilePath(XEBUnicodeString&, XEBUnicodeString&)"
    "GetRealNameIfDLName(XEBUnicodeString&, XEBUnicodeString&)"
    "GetRealPathfromDLName(XEBUnicodeString&, XEBUnicodeString&)"
    "SetDLNameForPath(XEBUnicodeString const&, XEBUnicodeString&)"
    "SetReportLocationDLName(XEBUnicodeString&)")
  list(APPEND expected "HalvexMorlaDLNameServices::${operation}")
endforeach()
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
