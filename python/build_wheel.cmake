cmake_policy(VERSION 3.25)

# Builds the wheel of the Python module: a folder holding the module, both
# shared libraries beside it (run path $ORIGIN, no debug information) and
# the message catalogues, made into halvexfs-VERSION-py3-none-PLATFORM.whl by
# Debian's python3-build over setuptools, offline (--no-isolation).
# Arguments: SOURCE_DIR (python/), CATALOG_DIR, LIBRARY and PLATFORM_LIBRARY
# (the libraries, each under its soname), STAGE (a folder of its own),
# OUT_DIR, VERSION, PYTHON, STRIP.

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/halvexfs/msgcatalog)
file(GLOB module ${SOURCE_DIR}/halvexfs/*.py)
file(COPY ${module} ${SOURCE_DIR}/halvexfs/py.typed DESTINATION ${STAGE}/halvexfs)
file(COPY ${SOURCE_DIR}/setup.py DESTINATION ${STAGE})
configure_file(${SOURCE_DIR}/pyproject.toml.in ${STAGE}/pyproject.toml @ONLY)
file(GLOB catalogs ${CATALOG_DIR}/*.msg)
file(COPY ${catalogs} DESTINATION ${STAGE}/halvexfs/msgcatalog)

foreach(library IN ITEMS ${LIBRARY} ${PLATFORM_LIBRARY})
  # libX.so.0 as the loader asks for it, a copy of the file it names.
  get_filename_component(soname ${library} NAME)
  file(REAL_PATH ${library} real)
  set(copy ${STAGE}/halvexfs/${soname})
  file(COPY_FILE ${real} ${copy})
  execute_process(COMMAND ${STRIP} --strip-debug ${copy} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot strip ${copy}")
  endif()
  # The libraries find each other beside themselves; one without a run path
  # needs none (the platform library needs only the system's).
  unset(runpath)
  unset(rpath)
  file(READ_ELF ${copy} RUNPATH runpath RPATH rpath)
  if(runpath OR rpath)
    file(RPATH_SET FILE ${copy} NEW_RPATH "$ORIGIN")
  endif()
endforeach()

execute_process(COMMAND ${PYTHON} -m build --wheel --no-isolation --outdir ${OUT_DIR} ${STAGE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the wheel was not built:\n${output}")
endif()
file(GLOB wheels ${OUT_DIR}/halvexfs-${VERSION}-py3-none-*.whl)
message(STATUS "built ${wheels}")
