# Installs the build into a fresh prefix, checks that the headers live under
# include/halvex and that each compiles alone as C++11, then builds and runs a
# C++11 consumer and a C consumer (which names no platform symbol, so only the
# services' library's own run path finds the platform) once through
# find_package and once through pkg-config with the README's lines, and
# builds every example as the project of its own that a user copies.
# Arguments: BUILD_DIR, CONSUMER_DIR, WORK_DIR, EXAMPLES_DIR, CXX, CC,
# HAVE_MANPAGE, VERSION.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

# expect_joined(PROGRAM [VERSION]): PROGRAM prints the joined path (and then
# the library's version).
function(expect_joined program)
  run(${program})
  set(expected "/srv/data/plan.txt\n")
  if(ARGN)
    string(APPEND expected "${ARGN}\n")
  endif()
  if(NOT last_output STREQUAL expected)
    message(FATAL_ERROR "${program} printed '${last_output}'")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The headers: all under include/halvex, none claiming include/ itself.
set(headers_dir ${prefix}/include/halvex)
foreach(header HalvexFileServices.h platform/XEBResult.h platform/XEBUnicodeString.h)
  if(NOT EXISTS ${headers_dir}/${header})
    message(FATAL_ERROR "not installed: ${headers_dir}/${header}")
  endif()
endforeach()
# The tool's manual page and completion, made from its help in every native
# build (the page is made by scripts/gen_tool_docs.py).
if(HAVE_MANPAGE)
  foreach(file share/man/man1/halvexfs.1 share/bash-completion/completions/halvexfs)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${prefix}/${file}")
    endif()
  endforeach()
endif()
# The reference manual, once the docs target has made it (the test command
# builds it before the tests).
if(EXISTS ${BUILD_DIR}/docs/html/index.html AND NOT EXISTS ${prefix}/share/doc/halvex/html/index.html)
  message(FATAL_ERROR "the reference manual is not installed under ${prefix}/share/doc/halvex/html")
endif()
file(GLOB beside_halvex RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT beside_halvex STREQUAL "halvex")
  message(FATAL_ERROR "installed beside include/halvex: ${beside_halvex}")
endif()

# Each installed header compiles on its own as C++11, without warnings.
file(GLOB_RECURSE installed_headers RELATIVE ${headers_dir} ${headers_dir}/*.h)
set(units)
foreach(header IN LISTS installed_headers)
  string(MAKE_C_IDENTIFIER "${header}" unit)
  file(WRITE ${WORK_DIR}/headers/${unit}.cpp "#include \"${header}\"\n")
  list(APPEND units ${WORK_DIR}/headers/${unit}.cpp)
endforeach()
run(${CXX} -std=c++11 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I${headers_dir} ${units})
list(LENGTH units count)
message(STATUS "${count} installed headers compile as C++11")

# find_package, from a C++ and from a C project
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/cmake-consumer -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-consumer)
expect_joined(${WORK_DIR}/cmake-consumer/consumer)
expect_joined(${WORK_DIR}/cmake-consumer/consumer_c ${VERSION})

# Each example, copied out of the tree as a user starts from it.
file(GLOB examples LIST_DIRECTORIES true RELATIVE ${EXAMPLES_DIR} ${EXAMPLES_DIR}/*)
foreach(example IN LISTS examples)
  if(EXISTS ${EXAMPLES_DIR}/${example}/CMakeLists.txt)
    file(COPY ${EXAMPLES_DIR}/${example} DESTINATION ${WORK_DIR}/examples)
    run(${CMAKE_COMMAND} -S ${WORK_DIR}/examples/${example} -B ${WORK_DIR}/examples/${example}/build
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples/${example}/build)
  endif()
endforeach()
file(WRITE ${WORK_DIR}/parts/bracket.prt.3 "")
run(${WORK_DIR}/examples/list_folder/build/list_folder ${WORK_DIR}/parts)
if(NOT last_output STREQUAL "bracket.prt.3\tprt.3\n")
  message(FATAL_ERROR "the installed C example printed '${last_output}'")
endif()

# pkg-config
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs HalvexFileServices)
  string(STRIP "${last_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(flags MATCHES "-std=")
    message(FATAL_ERROR "the pkg-config flags choose the caller's language standard: ${flags}")
  endif()
  run(${PKG_CONFIG} --variable=libdir HalvexFileServices)
  string(STRIP "${last_output}" libdir)
  # The README's lines, for C++ and for C.
  run(${CXX} -std=c++11 ${CONSUMER_DIR}/consumer.cpp ${flags} -Wl,-rpath,${libdir}
      -o ${WORK_DIR}/pc-consumer)
  expect_joined(${WORK_DIR}/pc-consumer)
  run(${CC} ${CONSUMER_DIR}/consumer.c ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/pc-consumer-c)
  expect_joined(${WORK_DIR}/pc-consumer-c ${VERSION})
else()
  message(STATUS "pkg-config not installed: its consumer is not built")
endif()
